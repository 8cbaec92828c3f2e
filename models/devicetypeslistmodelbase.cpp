/*
 * Keeps the published device types as a list model sorted by their sort order, and gives their
 * contents to QML as plain values, maps and texts. A publication enters through
 * onDeviceTypesUpdated, which either resets the model or replaces rows in place and notifies the
 * roles changedTypeRoles finds. data() converts a row on demand, and getByUrl gathers the same
 * values into one map. A type's state fields have no role: stateFields merges them over the types,
 * and comparing its result before and after drives stateFieldsChanged. fieldValueText works from
 * its arguments alone, without the rows.
 */
#include "models/devicetypeslistmodelbase.h"

#include <QDebug>
#include <QJSValue>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QVersionNumber>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Every limits map these models write is in the current form.
const QVersionNumber &typesPeerVersion()
{
    // Parsed on the first call and shared afterwards, as data() asks for it for every parameter it
    // converts.
    static const QVersionNumber version = QVersionNumber::fromString(QStringLiteral("5.8.0"));
    return version;
}

QStringList typeSetToList(const QSet<QString> &set)
{
    // Built from the iterator range, since a QSet offers no order to keep; an empty set gives an
    // empty list.
    QStringList list(set.begin(), set.end());
    // The set has no order; sorted, the list stays the same between publications.
    list.sort();
    return list;
}

// One parameter as the map QML reads. The visibility condition is added for a type's own
// parameters and left out for those of its functions. A key added here needs its counterpart in
// sameTypeParameter, or a change in it would reach no view.
QVariantMap typeParameterMap(const Model::DeviceTypeInfo::Parameter &parameter, bool withVisibility)
{
    QVariantMap map{
            {QStringLiteral("identificator"), parameter.identificator},
            {QStringLiteral("description"), parameter.description},
            {QStringLiteral("access"), Model::DeviceTypeInfo::accessToString(parameter.access)},
            {QStringLiteral("definition"),
             parameter.limits.definition.toVariant(typesPeerVersion())},
            {QStringLiteral("defaultValue"), parameter.limits.defaultValue.toPlainVariant()},
    };
    if (withVisibility)
        map.insert(QStringLiteral("visibility"),
                   Model::DeviceTypeInfo::visibilityConditionToVariant(parameter.visibility));
    return map;
}

QVariantList typeParameterMaps(const std::vector<Model::DeviceTypeInfo::Parameter> &parameters,
                               bool withVisibility)
{
    QVariantList list;
    list.reserve(qsizetype(parameters.size()));
    for (const Model::DeviceTypeInfo::Parameter &parameter : parameters)
        list.append(typeParameterMap(parameter, withVisibility));
    return list;
}

QVariantList typeFunctionMaps(const std::vector<Model::DeviceTypeInfo::Function> &functions)
{
    QVariantList list;
    list.reserve(qsizetype(functions.size()));
    for (const Model::DeviceTypeInfo::Function &function : functions) {
        // Nested maps: each function carries its own parameter list, empty when it takes none.
        list.append(QVariantMap{
                {QStringLiteral("identificator"), function.identificator},
                {QStringLiteral("description"), function.description},
                {QStringLiteral("parameters"), typeParameterMaps(function.parameters, false)},
        });
    }
    return list;
}

// Compares field by field what typeParameterMap puts into the map. Visibility counts here for
// function parameters too, although their maps do not carry it.
bool sameTypeParameter(const Model::DeviceTypeInfo::Parameter &a,
                       const Model::DeviceTypeInfo::Parameter &b)
{
    return a.identificator == b.identificator && a.description == b.description
           && a.access == b.access && a.visibility.property == b.visibility.property
           && a.visibility.op == b.visibility.op && a.visibility.value == b.visibility.value
           && a.limits.definition == b.limits.definition
           && a.limits.defaultValue == b.limits.defaultValue;
}

bool sameTypeParameters(const std::vector<Model::DeviceTypeInfo::Parameter> &a,
                        const std::vector<Model::DeviceTypeInfo::Parameter> &b)
{
    // The form of std::equal with both ends also compares the lengths, so an added or removed
    // parameter counts as a difference; so does a changed order.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameTypeParameter);
}

bool sameTypeFunctions(const std::vector<Model::DeviceTypeInfo::Function> &a,
                       const std::vector<Model::DeviceTypeInfo::Function> &b)
{
    return std::equal(
            a.begin(), a.end(), b.begin(), b.end(),
            [](const Model::DeviceTypeInfo::Function &x, const Model::DeviceTypeInfo::Function &y) {
                return x.identificator == y.identificator && x.description == y.description
                       && sameTypeParameters(x.parameters, y.parameters);
            });
}

// The roles whose values differ between two descriptions of a type, ascending.
QList<int> changedTypeRoles(const Model::DeviceTypeInfo &old, const Model::DeviceTypeInfo &now)
{
    QList<int> roles;
    // The roles are listed in the order of the calls below, so a new role belongs at its place in
    // that order. A type's state is not compared because no role shows it; onDeviceTypesUpdated
    // covers it through stateFields.
    const auto note = [&roles](bool differs, int role) {
        if (differs)
            roles.append(role);
    };
    note(old.url != now.url, DeviceTypesListModelBase::UrlRole);
    note(!(old.addressDefinition == now.addressDefinition),
         DeviceTypesListModelBase::AddressDefinitionRole);
    note(old.version != now.version, DeviceTypesListModelBase::VersionRole);
    note(old.name != now.name, DeviceTypesListModelBase::NameRole);
    note(old.subNames != now.subNames, DeviceTypesListModelBase::SubNamesRole);
    note(old.description != now.description, DeviceTypesListModelBase::DescriptionRole);
    note(old.tags != now.tags, DeviceTypesListModelBase::TagsRole);
    note(old.commonType != now.commonType, DeviceTypesListModelBase::CommonTypeRole);
    note(!sameTypeParameters(old.parameters, now.parameters),
         DeviceTypesListModelBase::ParametersRole);
    note(!sameTypeFunctions(old.functions, now.functions), DeviceTypesListModelBase::FunctionsRole);
    note(!(old.statistics == now.statistics), DeviceTypesListModelBase::StatisticsRole);
    note(old.hasRadio != now.hasRadio, DeviceTypesListModelBase::HasRadioRole);
    note(old.radioWhitelist != now.radioWhitelist, DeviceTypesListModelBase::RadioWhitelistRole);
    note(old.addressExtensions != now.addressExtensions,
         DeviceTypesListModelBase::AddressExtensionsRole);
    note(old.sortOrder != now.sortOrder, DeviceTypesListModelBase::SortOrderRole);
    return roles;
}

} // namespace

DeviceTypesListModelBase::DeviceTypesListModelBase(AbstractBackendCommunicator *, QObject *parent)
    : QAbstractListModel(parent)
{ }

int DeviceTypesListModelBase::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_types.size());
}

QVariant DeviceTypesListModelBase::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset may point past the end of a shorter list, and one of
    // another model, such as a proxy, would name the wrong row; both give an empty value.
    if (!index.isValid() || index.model() != this || index.row() >= int(m_types.size()))
        return {};
    const Model::DeviceTypeInfo &type = m_types[std::size_t(index.row())];
    switch (role) {
    case UrlRole:
        return type.url.toString();
    case AddressDefinitionRole:
        return type.addressDefinition.toVariant(typesPeerVersion());
    case VersionRole:
        return type.version;
    case NameRole:
        return type.name;
    case SubNamesRole:
        return type.subNames;
    case DescriptionRole:
        return type.description;
    case TagsRole:
        return type.tags;
    case CommonTypeRole:
        return type.commonType;
    case ParametersRole:
        return typeParameterMaps(type.parameters, true);
    case FunctionsRole:
        return typeFunctionMaps(type.functions);
    case StatisticsRole:
        return Model::DeviceTypeInfo::statisticsToVariant(type.statistics);
    case HasRadioRole:
        return type.hasRadio;
    case RadioWhitelistRole:
        return typeSetToList(type.radioWhitelist);
    case AddressExtensionsRole:
        return typeSetToList(type.addressExtensions);
    case SortOrderRole:
        return type.sortOrder;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceTypesListModelBase::roleNames() const
{
    // These names are both the delegates' property names and the keys of getByUrl's map, so
    // renaming one changes both.
    static const QHash<int, QByteArray> names{
            {UrlRole, "url"},
            {AddressDefinitionRole, "addressDefinition"},
            {VersionRole, "version"},
            {NameRole, "name"},
            {SubNamesRole, "subNames"},
            {DescriptionRole, "description"},
            {TagsRole, "tags"},
            {CommonTypeRole, "commonType"},
            {ParametersRole, "parameters"},
            {FunctionsRole, "functions"},
            {StatisticsRole, "statistics"},
            {HasRadioRole, "hasRadio"},
            {RadioWhitelistRole, "radioWhitelist"},
            {AddressExtensionsRole, "addressExtensions"},
            {SortOrderRole, "sortOrder"},
    };
    return names;
}

QVariant DeviceTypesListModelBase::getByUrl(const QUrl &url) const
{
    const auto found
            = std::find_if(m_types.begin(), m_types.end(),
                           [&url](const Model::DeviceTypeInfo &type) { return type.url == url; });
    if (found == m_types.end())
        return {};
    // Goes through a model index so that data() makes the values, and the map holds exactly what a
    // delegate of that row sees.
    const QModelIndex row = index(int(found - m_types.begin()), 0);
    QVariantMap map;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(row, it.key()));
    return map;
}

// The first match in row order wins, so of two types naming the same field the one with the lower
// sort order decides, even when its description is empty. Unlike stateFields, this puts no
// identificator in place of an empty description.
QString DeviceTypesListModelBase::stateDescription(const QString &identificator) const
{
    for (const Model::DeviceTypeInfo &type : m_types) {
        for (const Model::DeviceTypeInfo::Parameter &field : type.state) {
            if (field.identificator == identificator)
                return field.description;
        }
    }
    return {};
}

namespace {

// A boolean in any form a device's data may carry it: JSON's true, a number, or the text a
// value written as text has ("true", "True", "1"). Nothing for another text.
std::optional<bool> booleanOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Any number but zero is true, so the number 2 is true while the text "2" is no boolean at
        // all.
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"1")
            return true;
        if (text == u"false" || text == u"0")
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Writes the interval in the largest unit that divides it exactly, never as a fraction: 5400000 is
// 90 minutes rather than 1.5 hours, 90000 is 90 seconds, and 1500 stays in milliseconds.
QString intervalText(qint64 milliseconds)
{
    // The order from largest to smallest matters, since the first unit that fits is taken. The
    // array is built on each call, so the unit names follow the current translation.
    const std::pair<qint64, QString> units[] = {
            {86400000, DeviceTypesListModelBase::tr("д")},
            {3600000, DeviceTypesListModelBase::tr("ч")},
            {60000, DeviceTypesListModelBase::tr("мин")},
            {1000, DeviceTypesListModelBase::tr("с")},
    };
    for (const auto &[factor, unit] : units) {
        // Zero is divisible by every factor and would read as zero days; the check sends it to
        // milliseconds.
        if (milliseconds != 0 && milliseconds % factor == 0)
            return QString::number(milliseconds / factor) + u' ' + unit;
    }
    return QString::number(milliseconds) + u' ' + DeviceTypesListModelBase::tr("мс");
}

} // namespace

// The state fields of all types as one list without duplicates, in the order of the rows. The
// first type to name an identificator supplies its description, and fields without an
// identificator are skipped.
QVariantList DeviceTypesListModelBase::stateFields() const
{
    QVariantList fields;
    QSet<QString> named;
    for (const Model::DeviceTypeInfo &type : m_types) {
        for (const Model::DeviceTypeInfo::Parameter &field : type.state) {
            if (field.identificator.isEmpty() || named.contains(field.identificator))
                continue;
            named.insert(field.identificator);
            fields.append(QVariantMap{{QStringLiteral("identificator"), field.identificator},
                                      {QStringLiteral("description"),
                                       field.description.isEmpty() ? field.identificator
                                                                   : field.description}});
        }
    }
    return fields;
}

QString DeviceTypesListModelBase::valueText(const QVariantMap &field, const QVariant &value) const
{
    // A list or an object from QML arrives as a script value.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return fieldValueText(field, value.value<QJSValue>().toVariant());
    return fieldValueText(field, value);
}

// Tries the declared type first, then the input hint, then the value's own type. A value that does
// not fit its declaration is not dropped but falls through to the next stage: a boolean field
// holding "auto" and no hint reads as "auto".
QString DeviceTypesListModelBase::fieldValueText(const QVariantMap &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QVariantMap definition = field.value(QStringLiteral("definition")).toMap();
    // A key may stand on the field itself or in its nested definition. The field's own entry wins
    // whenever the key is present, even with an empty value; a key found in neither gives an empty
    // text.
    const auto declared = [&](const QString &key) {
        return field.contains(key) ? field.value(key) : definition.value(key);
    };
    const QString type = declared(QStringLiteral("type")).toString().toLower();
    const QString hint = declared(QStringLiteral("inputHint")).toString();

    if (type == u"bool" || type == u"boolean") {
        const std::optional<bool> flag = booleanOf(value);
        if (flag)
            return *flag ? tr("Да") : tr("Нет");
    } else if (type == u"choice" || type == u"enum") {
        const QStringList items = declared(QStringLiteral("items")).toStringList();
        bool isIndex = false;
        const double position = value.toDouble(&isIndex);
        // Numeric text counts as a place before it counts as an item. With the items "10" and
        // "20", the value "1" gives "20", while "10" is out of range as a place and is then found
        // as a text. A fraction such as 0.5 is no place.
        if (isIndex && position >= 0 && position < items.size() && position == std::floor(position))
            return items.at(qsizetype(position));
        // A choice kept by its text rather than by its place reads as that text.
        if (value.typeId() == QMetaType::QString && items.contains(value.toString()))
            return value.toString();
    }
    // The same six characters for every value, so the length does not show either.
    if (hint == u"password")
        return QStringLiteral("******");
    if (hint == u"interval_ms") {
        bool isNumber = false;
        const double milliseconds = value.toDouble(&isNumber);
        // Below 2^53 a double holds every whole number exactly, so the cast to qint64 neither
        // overflows nor rounds. Fractions and larger values go on to be shown as plain numbers.
        if (isNumber && std::isfinite(milliseconds) && milliseconds == std::floor(milliseconds)
            && std::fabs(milliseconds) < 9007199254740992.0)
            return intervalText(qint64(milliseconds));
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? tr("Да") : tr("Нет");
    case QMetaType::Double:
        // The fewest digits that read back as the same double: 0.1 stays "0.1" rather than showing
        // its binary rounding.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
        // Nested values are written as one line of JSON, since QVariant's own toString does not
        // spell out a map or a list.
        return QString::fromUtf8(
                QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

void DeviceTypesListModelBase::onDeviceTypesUpdated(
        const std::vector<Model::DeviceTypeInfo> &deviceTypes)
{
    qDebug() << "Device types updated" << deviceTypes.size();
    std::vector<Model::DeviceTypeInfo> sorted = deviceTypes;
    // A stable sort keeps the published order among equal sort orders. Types A, B, C with orders
    // 20, 10, 10 become B, C, A each time, so an unchanged publication is not mistaken for a
    // reordering.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Model::DeviceTypeInfo &a, const Model::DeviceTypeInfo &b) {
                         return a.sortOrder < b.sortOrder;
                     });
    // Empty before and after: no reset and no signal.
    if (sorted.empty() && m_types.empty())
        return;

    // The same urls in the same order and number. Only then can rows be matched by position; a
    // type added, removed or moved takes the reset below.
    const bool sameSequence
            = std::equal(sorted.begin(), sorted.end(), m_types.begin(), m_types.end(),
                         [](const Model::DeviceTypeInfo &a, const Model::DeviceTypeInfo &b) {
                             return a.url == b.url;
                         });
    // Must be read before m_types is overwritten, as it is built from the rows.
    const QVariantList fieldsBefore = stateFields();
    if (!sameSequence) {
        beginResetModel();
        m_types = std::move(sorted);
        endResetModel();
    } else {
        for (std::size_t row = 0; row < sorted.size(); ++row) {
            // Compared before the move below, which replaces the old row and empties the new one.
            const QList<int> roles = changedTypeRoles(m_types[row], sorted[row]);
            // Stored even when no role changed, because the difference may lie in the state
            // fields.
            m_types[row] = std::move(sorted[row]);
            // An empty role list in dataChanged means that every role changed, so an unchanged row
            // must not emit at all.
            if (!roles.isEmpty()) {
                const QModelIndex changed = index(int(row), 0);
                emit dataChanged(changed, changed, roles);
            }
        }
    }
    // Compared once the new rows are all in place, so a listener that calls stateFields reads the
    // new list. A republication with the same fields stays silent.
    if (stateFields() != fieldsBefore)
        emit stateFieldsChanged();
}
