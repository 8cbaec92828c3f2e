/*
 * Compares received attributes and relationships with a table of rules and collects a refusal,
 * with path and reason, for what does not fit; the data itself is left unchanged. checkEntity,
 * checkAttributes and checkValue each set up a Checker, which walks rules and values together and
 * calls itself for objects, lists, tuples and typed values. Types are compared as they arrived,
 * without conversion, so the text "5" is no number. The functions after them summarise a refusal
 * list or build rules that several records can share.
 */
#include "conversion/attributereader.h"

#include "model/entityref.h"
#include "model/propertymanualcontrol.h"
#include "model/scheduleday.h"
#include "model/typedvalue.h"

#include <QDateTime>
#include <QMetaType>
#include <QUuid>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Rule = Model::AttributeRule;
using Form = Model::AttributeRule::Form;
using Absence = Model::AttributeRule::Absence;

namespace JsonAPI {

namespace {

// Held as long double because a double cannot carry the upper limit: it would round
// 9223372036854775807 up to 9223372036854775808. A long double with a 64-bit mantissa holds both
// limits exactly.
constexpr long double integerMin = (long double)std::numeric_limits<qint64>::min();
constexpr long double integerMax = (long double)std::numeric_limits<qint64>::max();

// Covers a key missing from a map, which QVariantMap::value returns as an invalid variant, and an
// explicit JSON null.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// Bool is not in the list, so true is refused where a number is expected although QVariant could
// convert it to 1.
bool isWholeType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumberType(const QVariant &value)
{
    return isWholeType(value) || value.typeId() == QMetaType::Double
           || value.typeId() == QMetaType::Float;
}

// The number of a value of a number type, exactly where it is whole and large.
long double numberOf(const QVariant &value)
{
    // Unsigned values are read separately: 18446744073709551615 taken through toLongLong would
    // turn negative and could slip past an upper limit.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
        return (long double)value.toULongLong();
    if (isWholeType(value))
        return (long double)value.toLongLong();
    return (long double)value.toDouble();
}

// Text in place of a number that reads as one JSON cannot carry ("nan", "inf", "1e999"), as
// clients send them.
bool isNonFiniteText(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    // Qt parses "nan" and "inf" successfully, so the value has to be looked at as well. An
    // ordinary number in quotes such as "12" is finite and gives false, which makes it a wrong
    // type for the caller. The list below takes spellings the parser does not accept.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (ok)
        return !std::isfinite(number);
    const QString text = value.toString().trimmed().toLower();
    return text == u"nan"_s || text == u"inf"_s || text == u"+inf"_s || text == u"-inf"_s
           || text == u"infinity"_s || text == u"-infinity"_s;
}

// Appends to a list owned by the caller, which must outlive the checker. A refusal does not stop
// the walk, so one run reports the problems of all members.
class Checker
{
public:
    Checker(ReadMode mode, AttributeRefusals &refusals)
        : m_mode(mode)
        , m_refusals(refusals)
    { }

    // Goes through the rules in their order, then, for a closed record, through the map to find
    // names without a rule. The prefix goes in front of each reported path: member "x" under
    // "position/" is reported as "position/x".
    void members(const std::vector<Rule> &rules, const QVariantMap &map, const QString &prefix,
                 bool closed)
    {
        for (const Rule &rule : rules) {
            const auto found = map.constFind(rule.name);
            if (found == map.cend()) {
                absent(rule, map, prefix + rule.name);
                continue;
            }
            value(rule, *found, prefix + rule.name);
        }
        // In an open record, names that no rule mentions pass unreported.
        if (!closed)
            return;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const bool named = std::any_of(rules.cbegin(), rules.cend(), [&](const Rule &rule) {
                return rule.name == it.key();
            });
            if (!named)
                refuse(prefix + it.key(), AttributeRefusal::UnknownName);
        }
    }

    void value(const Rule &rule, const QVariant &value, const QString &path)
    {
        // Null is settled before the form is looked at, so the cases below see a real value. It is
        // refused unless the rule allows null or takes anything; for number forms the refusal is
        // marked as a number's, which onlyNumbers relies on.
        if (isNull(value)) {
            if (!rule.nullable && rule.form != Form::Any)
                refuse(path, AttributeRefusal::WrongType, isNumberForm(rule));
            return;
        }
        switch (rule.form) {
        case Form::Bool:
            if (value.typeId() != QMetaType::Bool)
                refuse(path, AttributeRefusal::WrongType);
            return;
        case Form::Integer:
            number(value, path, rule.min, rule.max, true);
            return;
        case Form::Number:
            number(value, path, rule.min, rule.max, false);
            return;
        case Form::Text:
            if (value.typeId() != QMetaType::QString)
                refuse(path, AttributeRefusal::WrongType);
            return;
        case Form::Uid:
            uid(value, path);
            return;
        case Form::Digest:
            digest(value, path);
            return;
        // Two different refusals: a value that is no text has the wrong type, while text that
        // gives no valid time is an unknown value.
        case Form::Time:
            if (value.typeId() != QMetaType::QString)
                refuse(path, AttributeRefusal::WrongType);
            else if (!Model::ScheduleDayPoint::timeFromText(value.toString()).isValid())
                refuse(path, AttributeRefusal::UnknownValue);
            return;
        case Form::DateTime:
            if (value.typeId() != QMetaType::QString)
                refuse(path, AttributeRefusal::WrongType);
            // The empty text stands for no time, as the server writes one it never had.
            else if (!value.toString().isEmpty()
                     && !QDateTime::fromString(value.toString(), Qt::ISODate).isValid())
                refuse(path, AttributeRefusal::UnknownValue);
            return;
        case Form::Enumeration:
            enumeration(rule, value, path);
            return;
        case Form::TypedValue:
            typedValue(value, path);
            return;
        // The path grows by the member's name at each level, and the nested rule decides for
        // itself whether unknown names are refused.
        case Form::Object:
            if (value.typeId() != QMetaType::QVariantMap)
                refuse(path, AttributeRefusal::WrongType);
            else
                members(rule.members, value.toMap(), path + u'/', rule.closed);
            return;
        case Form::List:
            list(rule, value, path);
            return;
        case Form::Tuple:
            tuple(rule, value, path);
            return;
        case Form::Any:
            return;
        }
    }

private:
    static bool isNumberForm(const Rule &rule)
    {
        return rule.form == Form::Integer || rule.form == Form::Number;
    }

    void refuse(const QString &path, AttributeRefusal::Reason reason, bool number = false)
    {
        m_refusals.push_back({path, reason, number});
    }

    void absent(const Rule &rule, const QVariantMap &map, const QString &path)
    {
        if (m_mode != ReadMode::Change || rule.absence != Absence::Refused)
            return;
        if (!rule.standIn.isEmpty() && map.contains(rule.standIn))
            return;
        refuse(path, AttributeRefusal::LeftOut);
    }

    // Stops at the first problem, so a value gets at most one refusal: 2.5 for a whole number from
    // 0 to 2 is reported as a fraction, not as out of range. Both limits are allowed values.
    void number(const QVariant &value, const QString &path, long double min, long double max,
                bool whole)
    {
        if (!isNumberType(value)) {
            refuse(path, isNonFiniteText(value) ? AttributeRefusal::NotFinite
                                                : AttributeRefusal::WrongType,
                   true);
            return;
        }
        const long double number = numberOf(value);
        // Must come before the other comparisons: NaN compares false with both limits and would
        // pass the range check.
        if (!std::isfinite(number)) {
            refuse(path, AttributeRefusal::NotFinite, true);
            return;
        }
        if (whole && std::trunc(number) != number) {
            refuse(path, AttributeRefusal::Fraction, true);
            return;
        }
        if (number < min || number > max)
            refuse(path, AttributeRefusal::OutOfRange, true);
    }

    void uid(const QVariant &value, const QString &path)
    {
        if (value.typeId() == QMetaType::QUuid)
            return;
        if (value.typeId() != QMetaType::QString) {
            refuse(path, AttributeRefusal::WrongType);
            return;
        }
        const QString text = value.toString();
        if (!QUuid::fromString(text).isNull())
            return;
        // fromString returns the null uid for unreadable text and for the null uid's own text
        // alike. Comparing with that text, with and without braces, tells the two apart and lets
        // the second through.
        if (text == QUuid().toString() || text == QUuid().toString(QUuid::WithoutBraces))
            return;
        refuse(path, AttributeRefusal::UnknownValue);
    }

    void digest(const QVariant &value, const QString &path)
    {
        if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
            refuse(path, AttributeRefusal::WrongType);
            return;
        }
        const QString text = value.toString();
        // Accepts whole bytes in hex of either case: "0aFF" passes, "abc" fails for its odd
        // length. Empty text passes, as all_of is true for no characters and the length is even.
        const bool hex = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
        if (!hex || text.size() % 2 != 0)
            refuse(path, AttributeRefusal::UnknownValue);
    }

    void enumeration(const Rule &rule, const QVariant &value, const QString &path)
    {
        // Listed numbers are kept as text, so the value is brought to the same form: 3.0 becomes
        // "3" and is looked up, 2.5 is refused before that. The size limit also keeps the cast to
        // qint64 within its range.
        if (rule.numbers) {
            if (!isNumberType(value)) {
                refuse(path, AttributeRefusal::WrongType);
                return;
            }
            const long double number = numberOf(value);
            const bool listed = std::isfinite(number) && std::trunc(number) == number
                                && std::fabs(number) < 1e15
                                && rule.values.contains(QString::number(qint64(number)));
            if (!listed)
                refuse(path, AttributeRefusal::UnknownValue);
            return;
        }
        if (value.typeId() != QMetaType::QString) {
            refuse(path, AttributeRefusal::WrongType);
            return;
        }
        const Qt::CaseSensitivity sensitivity
                = rule.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (!rule.values.contains(value.toString(), sensitivity))
            refuse(path, AttributeRefusal::UnknownValue);
    }

    // Checks a map of "type" and "value", where the type decides what the value may be. A list
    // holds further typed values, so this calls itself for each element, adding the index to the
    // path.
    void typedValue(const QVariant &value, const QString &path)
    {
        if (value.typeId() != QMetaType::QVariantMap) {
            refuse(path, AttributeRefusal::WrongType);
            return;
        }
        const QVariantMap map = value.toMap();
        const QVariant type = map.value(u"type"_s);
        // The name has to be in the list before typeFromString is asked, so an unknown name cannot
        // come back as some default type. A missing type is reported as an unknown value too.
        if (type.typeId() != QMetaType::QString || !typedValueTypes().contains(type.toString())) {
            refuse(path, AttributeRefusal::UnknownValue);
            return;
        }
        const Model::TypedValue::Type kind = Model::TypedValue::typeFromString(type.toString());
        const QVariant payload = map.value(u"value"_s);
        switch (kind) {
        case Model::TypedValue::Integer:
            if (isNull(payload))
                refuse(path, AttributeRefusal::WrongType, true);
            else
                number(payload, path, integerMin, integerMax, true);
            return;
        case Model::TypedValue::Double:
            if (isNull(payload))
                refuse(path, AttributeRefusal::WrongType, true);
            else
                number(payload, path, -(long double)Rule::unbounded,
                       (long double)Rule::unbounded, false);
            return;
        case Model::TypedValue::Bool:
            if (payload.typeId() != QMetaType::Bool)
                refuse(path, AttributeRefusal::WrongType);
            return;
        case Model::TypedValue::String:
            if (payload.typeId() != QMetaType::QString)
                refuse(path, AttributeRefusal::WrongType);
            return;
        case Model::TypedValue::List: {
            if (payload.typeId() != QMetaType::QVariantList) {
                refuse(path, AttributeRefusal::WrongType);
                return;
            }
            const QVariantList elements = payload.toList();
            for (qsizetype i = 0; i < elements.size(); ++i)
                typedValue(elements[i], path + u'/' + QString::number(i));
            return;
        }
        case Model::TypedValue::Entity: {
            if (payload.typeId() != QMetaType::QVariantMap) {
                refuse(path, AttributeRefusal::WrongType);
                return;
            }
            const QVariantMap entity = payload.toMap();
            // Built once, on first use, and shared by later checks. Kind and uid are reported
            // under the same path, so one entity can appear twice among the refusals; refusedPaths
            // merges them.
            static const Rule kind = Rule::enumeration(u"type"_s, entityKinds());
            this->value(kind, entity.value(u"type"_s), path);
            uid(entity.value(u"uid"_s), path);
            return;
        }
        case Model::TypedValue::Enum: {
            if (payload.typeId() != QMetaType::QVariantMap) {
                refuse(path, AttributeRefusal::WrongType);
                return;
            }
            // Of an enum value just the index is checked, as a whole number from 0 up; other keys
            // in the map pass.
            const QVariant index = payload.toMap().value(u"index"_s);
            if (isNull(index))
                refuse(path, AttributeRefusal::WrongType, true);
            else
                number(index, path, 0, integerMax, true);
            return;
        }
        // Takes a missing "value" as well as an explicit null.
        case Model::TypedValue::Void:
            if (!isNull(payload))
                refuse(path, AttributeRefusal::WrongType);
            return;
        }
    }

    // Relies on Device being the first enumerator, Unknown the last and the numbers between them
    // having no gaps. A kind placed after Unknown would be refused.
    static QStringList entityKinds()
    {
        QStringList kinds;
        for (int kind = int(Model::EntityKind::Device); kind <= int(Model::EntityKind::Unknown);
             ++kind)
            kinds.append(Model::EntityRef::kindToString(Model::EntityKind(kind)));
        return kinds;
    }

    void list(const Rule &rule, const QVariant &value, const QString &path)
    {
        if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
            refuse(path, AttributeRefusal::WrongType);
            return;
        }
        // Without an element rule, just the fact that it is a list is checked.
        if (rule.element.empty())
            return;
        const QVariantList elements = value.toList();
        // Each element is checked against the same rule and named by its index from 0, so a bad
        // third entry of "zones" is reported as "zones/2".
        for (qsizetype i = 0; i < elements.size(); ++i)
            this->value(rule.element.front(), elements[i], path + u'/' + QString::number(i));
    }

    // Rules and entries are matched by position. With three rules and two entries, the third is
    // reported as left out at index 2, though only in Change mode and when its rule refuses
    // absence. Entries beyond the last rule are not looked at.
    void tuple(const Rule &rule, const QVariant &value, const QString &path)
    {
        if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
            refuse(path, AttributeRefusal::WrongType);
            return;
        }
        const QVariantList entries = value.toList();
        for (std::size_t i = 0; i < rule.members.size(); ++i) {
            const QString at = path + u'/' + QString::number(i);
            if (qsizetype(i) < entries.size())
                this->value(rule.members[i], entries[qsizetype(i)], at);
            else if (m_mode == ReadMode::Change && rule.members[i].absence == Absence::Refused)
                refuse(at, AttributeRefusal::LeftOut);
        }
    }

    ReadMode m_mode;
    AttributeRefusals &m_refusals;
};

// Gives a relationship the shape of an ordinary attribute, a list of maps, so that the same list
// and object rules can check it. The "meta" key is added just for members that have one, so a rule
// sees it as absent otherwise.
QVariantList relationshipMembers(const std::vector<ResourceIdentifier> &members)
{
    QVariantList list;
    for (const ResourceIdentifier &member : members) {
        QVariantMap map{{u"type"_s, member.type}, {u"id"_s, member.id}};
        if (member.meta.isValid())
            map.insert(u"meta"_s, member.meta);
        list.append(map);
    }
    return list;
}

} // namespace

QString AttributeRefusal::reasonText(Reason reason)
{
    // Without a default label, a compiler can warn when a new reason has no text here.
    switch (reason) {
    case WrongType:
        return u"wrong JSON type"_s;
    case OutOfRange:
        return u"out of range"_s;
    case Fraction:
        return u"a fraction for a whole number"_s;
    case NotFinite:
        return u"not a finite number"_s;
    case UnknownValue:
        return u"none of its values"_s;
    case LeftOut:
        return u"left out"_s;
    case UnknownName:
        return u"a name the record does not have"_s;
    }
    return {};
}

QString relationshipsPrefix()
{
    return u"relationships/"_s;
}

// Splits the rules by name: those starting with the relationships prefix are checked against the
// entity's relationships, the others against its attributes. The refusals of the attributes come
// first in the result.
AttributeRefusals checkEntity(const Model::AttributeRules &rules, const Entity &entity,
                              ReadMode mode)
{
    QVariantMap attributes;
    Model::AttributeRules attributeRules;
    Model::AttributeRules relationshipRules;
    for (const Rule &rule : rules) {
        if (!rule.name.startsWith(relationshipsPrefix())) {
            attributeRules.push_back(rule);
            continue;
        }
        Rule member = rule;
        // The prefix is cut off to look the relationship up by its own name, and members() puts it
        // back for the report: the rule "relationships/zones" looks up "zones", and a bad first
        // entry is reported under "relationships/zones/0".
        member.name = rule.name.mid(relationshipsPrefix().size());
        relationshipRules.push_back(member);
        const auto found = entity.relationships.constFind(member.name);
        // A relationship the entity does not carry stays out of the map and so counts as absent,
        // while one without members enters as an empty list and counts as present.
        if (found != entity.relationships.cend())
            attributes.insert(member.name, relationshipMembers(*found));
    }
    AttributeRefusals refusals = checkAttributes(attributeRules, entity.attributes, mode);
    AttributeRefusals related;
    Checker(mode, related).members(relationshipRules, attributes, relationshipsPrefix(), false);
    refusals.insert(refusals.end(), related.begin(), related.end());
    return refusals;
}

// The top level is open: attributes without a rule are not reported, unlike in a nested object
// whose rule is closed.
AttributeRefusals checkAttributes(const Model::AttributeRules &rules,
                                  const QVariantMap &attributes, ReadMode mode)
{
    AttributeRefusals refusals;
    Checker(mode, refusals).members(rules, attributes, QString(), false);
    return refusals;
}

// For a single value that is already at hand: its own absence is not examined, yet the mode still
// applies to members nested inside it.
AttributeRefusals checkValue(const Model::AttributeRule &rule, const QVariant &value,
                             const QString &path, ReadMode mode)
{
    AttributeRefusals refusals;
    Checker(mode, refusals).value(rule, value, path);
    return refusals;
}

// Keeps the order in which the paths were first refused and lists each one once.
QStringList refusedPaths(const AttributeRefusals &refusals)
{
    QStringList paths;
    for (const AttributeRefusal &refusal : refusals) {
        if (!paths.contains(refusal.path))
            paths.append(refusal.path);
    }
    return paths;
}

bool onlyNumbers(const AttributeRefusals &refusals)
{
    // The emptiness test is needed because all_of is true for an empty list, which would make a
    // record without refusals look like one with bad numbers.
    return !refusals.empty()
           && std::all_of(refusals.cbegin(), refusals.cend(),
                          [](const AttributeRefusal &refusal) { return refusal.number; });
}

QString describe(const AttributeRefusals &refusals)
{
    QStringList described;
    // Both values go into one arg call, so a path that itself contains "%2" is not filled in
    // again. A result reads like "x (out of range), name (wrong JSON type)".
    for (const AttributeRefusal &refusal : refusals)
        described.append(u"%1 (%2)"_s.arg(refusal.path, AttributeRefusal::reasonText(refusal.reason)));
    return described.join(u", "_s);
}

// Depends on Void being the first type, Enum the last and no gaps between; typedValue refuses a
// type name missing from this list.
QStringList typedValueTypes()
{
    QStringList types;
    for (int type = Model::TypedValue::Void; type <= Model::TypedValue::Enum; ++type)
        types.append(Model::TypedValue::typeToString(Model::TypedValue::Type(type)));
    return types;
}

// The key of the name differs between callers, the rest is shared. Width and height are given a
// bound of 0, x and y none.
Model::AttributeRules planItemRules(const QString &nameKey)
{
    return {Rule::uid(u"part_uid"_s, u"shop_parts"_s), Rule::text(nameKey), Rule::number(u"x"_s),
            Rule::number(u"y"_s), Rule::number(u"width"_s, 0), Rule::number(u"height"_s, 0)};
}

// Describes the map that Model::ExposedPropertyValue::toVariant writes, with the same four keys.
// Node, value and control may be null, the last because an unset control is written that way; the
// property name may not.
Model::AttributeRule exposedValueRule(const QString &name)
{
    QStringList controls;
    for (int control = Model::PropertyManualControl::ControlNone;
         control <= Model::PropertyManualControl::ControlMenu; ++control) {
        controls.append(Model::PropertyManualControl::controlTypeToString(
                Model::PropertyManualControl::ControlType(control)));
    }
    return Rule::object(name, {Rule::uid(u"node"_s).orNull(), Rule::text(u"property"_s),
                               Rule::typedValue(u"value"_s).orNull(),
                               Rule::enumeration(u"control"_s, controls).orNull()});
}

// The elements get empty names because list() reports them by index. An empty blueprintKey leaves
// out the blueprint's rule; otherwise it goes to the front, and as members() follows the order of
// the rules, a problem with the blueprint is then reported first.
Model::AttributeRules blueprintInstanceRules(const QString &blueprintKey, bool zonesRun)
{
    Model::AttributeRules rules{
            Rule::list(u"properties"_s, exposedValueRule(QString())),
            Rule::list(u"zones"_s, Rule::uid(QString(), zonesRun ? u"zones"_s : QString()))};
    if (!blueprintKey.isEmpty())
        rules.insert(rules.begin(), Rule::uid(blueprintKey, u"blueprints"_s));
    return rules;
}

} // namespace JsonAPI
