/*
 * Merges nested field maps by comparing four states of each key and sorting the key's dotted path
 * into the outcome's lists. The public merge starts mergeInto at the root, which calls itself for
 * fields that are maps and settles all others whole. One Outcome is shared by every depth, while
 * each depth fills a map of its own that its caller inserts or drops. The same function decides
 * equality for the merge, for edits and for standing clashes, so they agree on what a change is.
 * The paths in the lists can be passed back to valueAt and setValueAt.
 */
#include "fieldmerge.h"

#include <QMetaType>
#include <QSet>
#include <QVariantList>

namespace FieldMerge {

namespace {

const QChar separator = u'.';

// Only an invalid variant and a nullptr count as absent; an empty text, an empty map or a zero is
// a value and is kept.
bool absent(const QVariant &value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

bool isMap(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QVariantMap;
}

// Both list types count, so a string list equals a variant list of the same texts.
bool isList(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QVariantList
            || value.metaType().id() == QMetaType::QStringList;
}

bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A field that merges key by key: a map on every side that has it, and a map on one at least.
bool mergesByKey(const QVariant &a, const QVariant &b, const QVariant &c, const QVariant &d)
{
    bool anyMap = false;
    for (const QVariant *value : {&a, &b, &c, &d}) {
        if (absent(*value))
            continue;
        if (!isMap(*value))
            return false;
        anyMap = true;
    }
    return anyMap;
}

QVariantMap asMap(const QVariant &value)
{
    return absent(value) ? QVariantMap() : value.toMap();
}

// Keys must hold no dot themselves, because valueAt and setValueAt split the path at each one.
QString join(const QString &prefix, const QString &key)
{
    return prefix.isEmpty() ? key : prefix + separator + key;
}

void mergeInto(Outcome &outcome, QVariantMap &merged, const QString &prefix,
               const QVariantMap &server, const QVariantMap &began, const QVariantMap &shown,
               const QVariantMap &latest)
{
    // The latest keys come first, then those found only on another side, each once, so a field
    // removed on one side is still looked at.
    QStringList keys = latest.keys();
    for (const QVariantMap *side : {&server, &began, &shown}) {
        for (auto it = side->cbegin(); it != side->cend(); ++it) {
            if (!latest.contains(it.key()) && !keys.contains(it.key()))
                keys.append(it.key());
        }
    }
    for (const QString &key : std::as_const(keys)) {
        const QVariant base = server.value(key);
        const QVariant first = began.value(key);
        const QVariant mine = shown.value(key);
        const QVariant theirs = latest.value(key);
        const QString path = join(prefix, key);
        // An entry removed there and changed here stays whole: what is left of it by key
        // would be no entry.
        const bool removedThere = !absent(base) && absent(theirs) && !absent(mine);
        // With {a:1, b:1} removed there and a set to 2 here, a merge by key would keep a alone,
        // since the untouched b follows the removal. An entry left unedited here passes on and is
        // dropped below.
        if (removedThere && isMap(mine) && !same(mine, first)) {
            merged.insert(key, mine);
            outcome.clashes.append(path);
            continue;
        }
        if (mergesByKey(base, first, mine, theirs)) {
            // The list already holds paths of other fields; this marks where those of the nested
            // merge begin.
            const qsizetype takenBefore = outcome.taken.size();
            QVariantMap inner;
            mergeInto(outcome, inner, path, asMap(base), asMap(first), asMap(mine),
                      asMap(theirs));
            // An entry removed here stays removed: what the server put into it meanwhile
            // would make a part of an entry (an entry's fields without those that tell what
            // it is), so it is a clash, as any change there of a field removed here is.
            if (absent(mine) && !absent(first)) {
                // If {a:1} was removed here and the server added b, the nested merge counts b as
                // taken, since it was absent here both before and now. That path moves to the
                // clashes, and the nested map is not inserted.
                for (qsizetype i = takenBefore; i < outcome.taken.size(); ++i)
                    outcome.clashes.append(outcome.taken.at(i));
                outcome.taken.remove(takenBefore, outcome.taken.size() - takenBefore);
                continue;
            }
            // A map that one side removed and nobody filled again stays removed.
            if (!inner.isEmpty() || !absent(same(mine, first) ? theirs : mine))
                merged.insert(key, inner);
            continue;
        }
        const bool edited = !same(mine, first);
        const bool changed = !same(theirs, base);
        const QVariant &kept = edited ? mine : theirs;
        if (!absent(kept))
            merged.insert(key, kept);
        // With 1 at the start and 2 shown here, a latest 3 is a clash, a latest 2 is agreed and a
        // latest 1 is a plain edit that enters no list. Agreement must be tested before the clash,
        // because the server has changed the field in both cases.
        if (!edited && changed)
            outcome.taken.append(path);
        else if (edited && same(mine, theirs))
            outcome.agreed.append(path);
        else if (edited && changed)
            outcome.clashes.append(path);
    }
}

void editsInto(QVariantMap &result, const QVariantMap &began, const QVariantMap &shown)
{
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QVariant first = began.value(it.key());
        // A new map is compared with an empty one, so its fields are listed one by one and an
        // empty new map leaves no entry. A map that replaces a plain value is taken whole.
        if (isMap(it.value()) && (absent(first) || isMap(first))) {
            QVariantMap inner;
            editsInto(inner, asMap(first), it.value().toMap());
            if (!inner.isEmpty())
                result.insert(it.key(), inner);
        } else if (!same(it.value(), first)) {
            result.insert(it.key(), it.value());
        }
    }
}

} // namespace

bool same(const QVariant &a, const QVariant &b)
{
    if (absent(a) || absent(b))
        return absent(a) && absent(b);
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    if (isMap(a) && isMap(b)) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            if (!same(it.value(), right.value(it.key())))
                return false;
        }
        // The first loop has compared the keys of the left map; here a key found only on the right
        // matters unless its value is null, so {a:null} equals an empty map.
        for (auto it = right.cbegin(); it != right.cend(); ++it) {
            if (!left.contains(it.key()) && !absent(it.value()))
                return false;
        }
        return true;
    }
    // Order counts: the same elements in another sequence are a change.
    if (isList(a) && isList(b)) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!same(left.at(i), right.at(i)))
                return false;
        }
        return true;
    }
    // A text "1" is no number 1: a field keeps its type.
    return a.metaType() == b.metaType() && a == b;
}

Outcome merge(const QVariantMap &server, const QVariantMap &began, const QVariantMap &shown,
              const QVariantMap &latest)
{
    Outcome outcome;
    mergeInto(outcome, outcome.merged, QString(), server, began, shown, latest);
    return outcome;
}

Outcome merge(const QVariantMap &base, const QVariantMap &shown, const QVariantMap &latest)
{
    return merge(base, base, shown, latest);
}

Outcome StandingClashes::merge(const QVariantMap &base, const QVariantMap &copy,
                               const QVariantMap &latest)
{
    Outcome outcome = FieldMerge::merge(base, copy, latest);
    QStringList standing = outcome.clashes;
    for (const QString &path : std::as_const(m_paths)) {
        // Once the base has moved on to the server's 3 while the copy still holds 2, the merge
        // sees only an edit. The remembered path keeps the clash standing until both sides hold
        // the same value.
        if (!standing.contains(path) && !same(valueAt(copy, path), valueAt(latest, path)))
            standing.append(path);
    }
    m_paths = standing;
    return outcome;
}

QVariantMap edits(const QVariantMap &began, const QVariantMap &shown)
{
    QVariantMap result;
    editsInto(result, began, shown);
    return result;
}

QVariant valueAt(const QVariantMap &record, const QString &path)
{
    const QStringList keys = path.split(separator);
    QVariant value = record;
    for (const QString &key : keys) {
        // A missing or plain value before the last key ends the walk with a missing value.
        if (!isMap(value))
            return {};
        value = value.toMap().value(key);
    }
    return value;
}

void setValueAt(QVariantMap &record, const QString &path, const QVariant &value)
{
    const qsizetype dot = path.indexOf(separator);
    if (dot < 0) {
        if (absent(value))
            record.remove(path);
        else
            record.insert(path, value);
        return;
    }
    const QString key = path.left(dot);
    // This is a copy, so it has to be inserted again after the change. A plain value on the way
    // gives an empty map and is replaced by it; a map whose last field is removed stays as an
    // empty map.
    QVariantMap inner = asMap(record.value(key));
    setValueAt(inner, path.mid(dot + 1), value);
    record.insert(key, inner);
}

} // namespace FieldMerge
