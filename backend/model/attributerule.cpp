/*
 * Makes the rules that describe what a change may carry. A factory picks the form and fills in
 * just the fields that form uses, and modifiers then derive altered copies, so a table entry reads
 * as one chain such as integer("x", 0, 10).defaulted().orNull(). Nothing is checked against a
 * value here; the rules are only data for their readers.
 */
#include "model/attributerule.h"

#include <utility>

namespace Model {

namespace {

// Everything besides name and form keeps its default, so a fresh rule refuses absence, rejects
// null and has no bounds until a factory or modifier says otherwise.
AttributeRule made(const QString &name, AttributeRule::Form form)
{
    AttributeRule rule;
    rule.name = name;
    rule.form = form;
    return rule;
}

} // namespace

AttributeRule AttributeRule::boolean(const QString &name)
{
    return made(name, Form::Bool);
}

AttributeRule AttributeRule::integer(const QString &name, double min, double max)
{
    AttributeRule rule = made(name, Form::Integer);
    rule.min = min;
    rule.max = max;
    return rule;
}

AttributeRule AttributeRule::number(const QString &name, double min, double max)
{
    AttributeRule rule = made(name, Form::Number);
    rule.min = min;
    rule.max = max;
    return rule;
}

AttributeRule AttributeRule::text(const QString &name)
{
    return made(name, Form::Text);
}

AttributeRule AttributeRule::uid(const QString &name, const QString &references)
{
    AttributeRule rule = made(name, Form::Uid);
    rule.references = references;
    return rule;
}

AttributeRule AttributeRule::digest(const QString &name, const QString &references)
{
    AttributeRule rule = made(name, Form::Digest);
    rule.references = references;
    return rule;
}

AttributeRule AttributeRule::time(const QString &name)
{
    return made(name, Form::Time);
}

AttributeRule AttributeRule::dateTime(const QString &name)
{
    return made(name, Form::DateTime);
}

// The values are taken as given; caseSensitive matters for texts only.
AttributeRule AttributeRule::enumeration(const QString &name, const QStringList &values,
                                         bool caseSensitive)
{
    AttributeRule rule = made(name, Form::Enumeration);
    rule.values = values;
    rule.caseSensitive = caseSensitive;
    return rule;
}

// Both ends are included: 1 to 3 gives "1", "2", "3". A first above last leaves no values at all.
// The numbers flag tells readers that the texts stand for JSON numbers.
AttributeRule AttributeRule::numbered(const QString &name, int first, int last)
{
    AttributeRule rule = made(name, Form::Enumeration);
    rule.numbers = true;
    for (int value = first; value <= last; ++value)
        rule.values.append(QString::number(value));
    return rule;
}

AttributeRule AttributeRule::typedValue(const QString &name)
{
    return made(name, Form::TypedValue);
}

AttributeRule AttributeRule::object(const QString &name, std::vector<AttributeRule> members)
{
    AttributeRule rule = made(name, Form::Object);
    rule.members = std::move(members);
    return rule;
}

AttributeRule AttributeRule::list(const QString &name, AttributeRule element)
{
    AttributeRule rule = made(name, Form::List);
    // The element is held in a vector because a struct cannot contain itself by value; a List rule
    // has exactly one entry there, and other forms have none.
    rule.element.push_back(std::move(element));
    return rule;
}

AttributeRule AttributeRule::tuple(const QString &name, std::vector<AttributeRule> entries)
{
    AttributeRule rule = made(name, Form::Tuple);
    // Position is the identity of a tuple entry, so names given by the caller are overwritten:
    // entries "x" and "y" become "0" and "1". This has to happen before the move below empties the
    // vector.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].name = QString::number(i);
    rule.members = std::move(entries);
    return rule;
}

AttributeRule AttributeRule::any(const QString &name)
{
    return made(name, Form::Any);
}

// Like the other modifiers it leaves the original untouched, so the call has no effect unless its
// result is used. defaulted, optional and kept set the same field, and the last one in a chain
// wins.
AttributeRule AttributeRule::defaulted() const
{
    AttributeRule rule = *this;
    rule.absence = Absence::Defaulted;
    return rule;
}

AttributeRule AttributeRule::optional() const
{
    AttributeRule rule = *this;
    rule.absence = Absence::None;
    return rule;
}

AttributeRule AttributeRule::kept() const
{
    AttributeRule rule = *this;
    rule.absence = Absence::Kept;
    return rule;
}

// Independent of absence: a rule can accept null and still refuse a missing attribute.
AttributeRule AttributeRule::orNull() const
{
    AttributeRule rule = *this;
    rule.nullable = true;
    return rule;
}

// Has meaning for an Object only. It covers that object's own keys; nested objects need their own
// call.
AttributeRule AttributeRule::closedToOthers() const
{
    AttributeRule rule = *this;
    rule.closed = true;
    return rule;
}

// Names a sibling attribute and leaves the absence setting as it is.
AttributeRule AttributeRule::orInstead(const QString &other) const
{
    AttributeRule rule = *this;
    rule.standIn = other;
    return rule;
}

// Gives a reference to forms whose factory takes none, such as text or integer, and replaces one
// that uid or digest already set.
AttributeRule AttributeRule::naming(const QString &what) const
{
    AttributeRule rule = *this;
    rule.references = what;
    return rule;
}

AttributeRule AttributeRule::asServedOnly() const
{
    AttributeRule rule = *this;
    rule.servedOnly = true;
    return rule;
}

} // namespace Model
