// What a client's change may carry under each attribute of a record: the JSON form of the
// value, its bounds or its values, what the attribute's absence means and which record it
// names. A kind's rules are the table its reader checks a change against before the change
// is read, and the table its tests walk. Plain values, usable on any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace Model {

struct AttributeRule
{
    enum class Form {
        Bool,
        // A JSON number without fraction within [min, max].
        Integer,
        // A finite JSON number within [min, max].
        Number,
        Text,
        // A uid's text, with or without braces.
        Uid,
        // Hexadecimal digits, two a byte.
        Digest,
        // A time of day "HH:mm", "HH:mm:ss" or "HH:mm:ss.zzz".
        Time,
        // An ISO 8601 date and time.
        DateTime,
        // One of `values`: texts, or numbers where `numbers` is set.
        Enumeration,
        // A typed value: {"type": one of the typed value types, "value": a value of it}.
        TypedValue,
        // A JSON object: its `members`, and unless `closed` is set any other key beside them.
        Object,
        // A JSON array whose every element follows `element`.
        List,
        // A JSON array whose entries follow `members` by position (names "0", "1", ...);
        // entries past the members are not read.
        Tuple,
        // Any JSON value: the reader keeps it as it is.
        Any,
    };

    // What an attribute that a change leaves out stands for.
    enum class Absence {
        // Nothing the record could take: the change is refused.
        Refused,
        // The value the reader gives a missing attribute, a value the record has by design.
        Defaulted,
        // None: the record then has no such value (a proxy, a display value, a password).
        None,
        // The stored value stays.
        Kept,
    };

    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    QString name;
    Form form = Form::Any;
    Absence absence = Absence::Refused;
    double min = -unbounded;
    double max = unbounded;
    QStringList values;
    // An Enumeration of numbers: `values` hold their decimal texts.
    bool numbers = false;
    // Whether the texts of an Enumeration are compared with regard to case.
    bool caseSensitive = true;
    // Whether JSON null stands for none.
    bool nullable = false;
    // An Object that takes no key beside its members: another is a name the record does not
    // have. Other objects pass keys they do not name, as the readers ignore them.
    bool closed = false;
    // The attribute of the same object that stands for this one when it is missing.
    QString standIn;
    // What the server writes of its own (the interfaces of this computer for the editor, the
    // names a generator gives, a copy for older clients): a change's value is read and not
    // kept.
    bool servedOnly = false;
    // The resource whose record the value names ("zones", "buttons"), or what else it names
    // ("view_3d_materials", "zone_images", "device_properties": a property of the device the
    // entry names); empty when it names nothing.
    QString references;
    std::vector<AttributeRule> members;
    // The rule of every element of a List (one entry).
    std::vector<AttributeRule> element;

    // The rules, made as the tables read.
    static AttributeRule boolean(const QString &name);
    static AttributeRule integer(const QString &name, double min, double max);
    static AttributeRule number(const QString &name, double min = -unbounded,
                                double max = unbounded);
    static AttributeRule text(const QString &name);
    static AttributeRule uid(const QString &name, const QString &references = {});
    static AttributeRule digest(const QString &name, const QString &references = {});
    static AttributeRule time(const QString &name);
    static AttributeRule dateTime(const QString &name);
    static AttributeRule enumeration(const QString &name, const QStringList &values,
                                     bool caseSensitive = true);
    // The whole numbers from `first` to `last`.
    static AttributeRule numbered(const QString &name, int first, int last);
    static AttributeRule typedValue(const QString &name);
    static AttributeRule object(const QString &name, std::vector<AttributeRule> members = {});
    static AttributeRule list(const QString &name, AttributeRule element);
    static AttributeRule tuple(const QString &name, std::vector<AttributeRule> entries);
    static AttributeRule any(const QString &name);

    // The same rule with another absence, nullable, closed, with a stand-in or naming a record.
    AttributeRule defaulted() const;
    AttributeRule optional() const;
    AttributeRule kept() const;
    AttributeRule orNull() const;
    AttributeRule closedToOthers() const;
    AttributeRule orInstead(const QString &other) const;
    AttributeRule naming(const QString &what) const;
    AttributeRule asServedOnly() const;
};

using AttributeRules = std::vector<AttributeRule>;

} // namespace Model
