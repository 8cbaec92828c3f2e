// The one reader of a client's change: it checks the entity's attributes against its kind's
// rules (model/attributerule.h) before the kind's codec reads it, and says which values it
// cannot take and why instead of converting them to something else. The codecs themselves
// stay lenient, as stored files, archives and the client's reading of answers need them.
// Also the rules that several kinds share. Pure functions, any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace JsonAPI {

struct AttributeRefusal
{
    enum Reason {
        WrongType,
        OutOfRange,
        Fraction,
        // A number given as text that reads as NaN or an infinity, which JSON cannot carry.
        NotFinite,
        // An enumeration text or number, or a typed value's type, that is none of its values.
        UnknownValue,
        LeftOut,
        // A key of an object whose keys are all named by its rules.
        UnknownName,
    };

    // Where the value is in the entity's attributes: "max_text_size",
    // "points/1/blueprints/0/properties/2/value", "relationships/zones/0/id".
    QString path;
    Reason reason = WrongType;
    // Whether the value stands for a number: a number attribute or a typed number.
    bool number = false;

    static QString reasonText(Reason reason);
    bool operator==(const AttributeRefusal &other) const = default;
};

using AttributeRefusals = std::vector<AttributeRefusal>;

// An addition takes what the codec reads for a left-out attribute; a change names every
// attribute its rules do not let it leave out.
enum class ReadMode { Addition, Change };

// The relationships of an entity are checked as attributes under this prefix, each as the
// list of its members ({"type", "id", "meta"}).
QString relationshipsPrefix();

// What of the entity its kind cannot take, in the rules' order.
AttributeRefusals checkEntity(const Model::AttributeRules &rules, const Entity &entity,
                              ReadMode mode);
// The same for a map of attributes on its own.
AttributeRefusals checkAttributes(const Model::AttributeRules &rules,
                                  const QVariantMap &attributes, ReadMode mode);
// The same for one value under one rule, at `path`.
AttributeRefusals checkValue(const Model::AttributeRule &rule, const QVariant &value,
                             const QString &path, ReadMode mode);

QStringList refusedPaths(const AttributeRefusals &refusals);
// Whether every refusal is of a number that is not one its field can hold.
bool onlyNumbers(const AttributeRefusals &refusals);
// "max_text_size (out of range)", for logs.
QString describe(const AttributeRefusals &refusals);

// The rule of an enumeration whose values `first` to `last` are written by `toText` and read
// by `fromText`: the texts of its values (a null text names none), compared with regard to
// case unless `fromText` reads an upper-cased text as its value.
template<typename Enum, typename ToText, typename FromText>
Model::AttributeRule enumerationRule(const QString &name, int first, int last, ToText toText,
                                     FromText fromText)
{
    QStringList values;
    bool withoutCase = false;
    for (int value = first; value <= last; ++value) {
        const QString text = toText(Enum(value));
        if (text.isNull() || values.contains(text))
            continue;
        values.append(text);
        const QString upper = text.toUpper();
        // The unknown text reads as the enumeration's fallback: a value that is no fallback and
        // reads so upper-cased is read without regard to case.
        if (upper != text && fromText(upper) == Enum(value)
            && fromText(QStringLiteral("\x7f")) != Enum(value))
            withoutCase = true;
    }
    return Model::AttributeRule::enumeration(name, values, !withoutCase);
}

// Typed value type names, as the typed values' texts spell them.
QStringList typedValueTypes();

// The rules a record drawn on a plan part begins with: its part, its name under `nameKey`, its
// place and its size (below 0 it would draw nothing and turn its resize handles inside out).
Model::AttributeRules planItemRules(const QString &nameKey);

// Shared rules: an exposed property value, and a blueprint instance as buttons, schedule
// points and one-shot runs carry it (its blueprint under `blueprintKey`); its zones name the
// zones it runs in unless something else gives them (`zonesRun` false: a schedule point runs
// on its day's zones).
Model::AttributeRule exposedValueRule(const QString &name);
Model::AttributeRules blueprintInstanceRules(const QString &blueprintKey, bool zonesRun = true);

} // namespace JsonAPI
