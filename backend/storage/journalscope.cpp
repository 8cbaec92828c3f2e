/*
 * Builds the reading limits of journal entries, turns them into compact JSON and back, and applies
 * them to an entry's parameters. A scope is a list of groups that must all be met; within a group
 * one reached item is enough, and an item counts as reached when all its uids are. The factories
 * make one group or none, also() appends the groups of another scope, and readBy() walks them with
 * the caller's test, rewriting listing parameters through joined().
 */
#include "storage/journalscope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These keys are part of the stored form. With another items or uids key fromStored refuses scopes
// already stored; with another parameter or text key it still accepts them but loses the index or
// the names.
const QString parameterKey = u"p"_s;
const QString itemsKey = u"i"_s;
const QString uidsKey = u"u"_s;
const QString textKey = u"t"_s;
const QString separator = u", "_s;

// The texts of a parameter made one per language: they carry the source language under the
// empty key.
std::optional<QJsonObject> perLanguage(const QString &text)
{
    // A cheap test that spares ordinary names the parsing. A name that merely begins with a brace
    // is still taken as plain text below, unless it parses as an object with the empty key.
    if (!text.startsWith(u'{'))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject() || !document.object().contains(QString()))
        return std::nullopt;
    return document.object();
}

} // namespace

JournalScope JournalScope::everyone()
{
    return {};
}

JournalScope JournalScope::about(const QUuid &uid)
{
    return aboutAll({uid});
}

JournalScope JournalScope::aboutAll(const QList<QUuid> &uids)
{
    JournalScope scope;
    // One item in one group, so all the uids are required together. With an empty list the item
    // has no uids, and readBy counts it as reached by everyone.
    scope.m_groups.push_back({-1, {{uids, QString()}}});
    return scope;
}

JournalScope JournalScope::aboutAny(const QSet<QUuid> &uids)
{
    // The order of a QSet is not fixed, while operator== and the stored text depend on order;
    // sorting makes equal sets give equal scopes.
    QList<QUuid> sorted(uids.cbegin(), uids.cend());
    std::sort(sorted.begin(), sorted.end());
    std::vector<QList<QUuid>> things;
    for (const QUuid &uid : std::as_const(sorted))
        things.push_back({uid});
    return aboutAnyOf(things);
}

JournalScope JournalScope::aboutAnyOf(const std::vector<QList<QUuid>> &things)
{
    Group group;
    for (const QList<QUuid> &uids : things)
        group.items.push_back({uids, QString()});
    JournalScope scope;
    // The group is added even without items. readBy then keeps nothing and refuses the entry,
    // whereas a scope without groups is open to everyone.
    scope.m_groups.push_back(std::move(group));
    return scope;
}

JournalScope JournalScope::listing(int parameter, const std::vector<Named> &items)
{
    JournalScope scope;
    scope.m_groups.push_back({parameter, items});
    return scope;
}

// Joins once per language found in any item. For example {"":"Hall","de":"Flur"} and the plain
// text Lamp become {"":"Hall, Lamp","de":"Flur, Lamp"}.
QString JournalScope::joined(const std::vector<Named> &items)
{
    std::vector<std::optional<QJsonObject>> languages;
    languages.reserve(items.size());
    QSet<QString> locales;
    for (const Named &item : items) {
        languages.push_back(perLanguage(item.text));
        if (languages.back()) {
            const QStringList keys = languages.back()->keys();
            locales.unite(QSet<QString>(keys.cbegin(), keys.cend()));
        }
    }
    // A plain text is used as it is in every language, and an item that lacks the asked language
    // falls back to its source text, so no item drops out of a list.
    const auto in = [&](const QString &locale) {
        QStringList texts;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!languages[i]) {
                texts.append(items[i].text);
                continue;
            }
            const QJsonObject &own = *languages[i];
            texts.append(
                    (own.contains(locale) ? own.value(locale) : own.value(QString())).toString());
        }
        return texts.join(separator);
    };
    // No item was made per language, so the result is plain text too; for no items it is empty.
    if (locales.isEmpty())
        return in(QString());
    // The empty key is among the locales, as perLanguage demands it, so the result is itself a
    // text that perLanguage recognises.
    QJsonObject joinedTexts;
    for (const QString &locale : std::as_const(locales))
        joinedTexts.insert(locale, in(locale));
    return QString::fromUtf8(QJsonDocument(joinedTexts).toJson(QJsonDocument::Compact));
}

// Callable on a temporary or moved scope only, whose groups are reused. Adding everyone() changes
// nothing, as it has no groups.
JournalScope JournalScope::also(JournalScope other) &&
{
    m_groups.insert(m_groups.end(), std::make_move_iterator(other.m_groups.begin()),
                    std::make_move_iterator(other.m_groups.end()));
    return std::move(*this);
}

// The text and the index are written for listings only; the factories leave the text empty in
// other groups, so nothing is lost. A scope for everyone is stored as [], which differs from empty
// bytes: fromStored gives none for those.
QByteArray JournalScope::toStored() const
{
    QJsonArray groups;
    for (const Group &group : m_groups) {
        QJsonArray items;
        for (const Named &item : group.items) {
            QJsonArray uids;
            for (const QUuid &uid : item.uids)
                uids.append(uid.toString());
            QJsonObject named{{uidsKey, uids}};
            if (group.parameter >= 0)
                named.insert(textKey, item.text);
            items.append(named);
        }
        QJsonObject stored{{itemsKey, items}};
        if (group.parameter >= 0)
            stored.insert(parameterKey, group.parameter);
        groups.append(stored);
    }
    return QJsonDocument(groups).toJson(QJsonDocument::Compact);
}

std::optional<JournalScope> JournalScope::fromStored(const QByteArray &stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored);
    if (!document.isArray())
        return std::nullopt;
    JournalScope scope;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        if (!object.value(itemsKey).isArray())
            return std::nullopt;
        Group group;
        // An absent index reads as -1, the mark of a group that no parameter lists.
        group.parameter = object.value(parameterKey).toInt(-1);
        for (const QJsonValue &item : object.value(itemsKey).toArray()) {
            const QJsonObject named = item.toObject();
            if (!named.value(uidsKey).isArray())
                return std::nullopt;
            Named read{{}, named.value(textKey).toString()};
            for (const QJsonValue &uid : named.value(uidsKey).toArray()) {
                if (!uid.isString())
                    return std::nullopt;
                read.uids.append(QUuid::fromString(uid.toString()));
            }
            group.items.push_back(std::move(read));
        }
        scope.m_groups.push_back(std::move(group));
    }
    return scope;
}

std::optional<QStringList> JournalScope::readBy(const Reaches &reaches,
                                                QStringList parameters) const
{
    // If parameter 1 lists Hall and Kitchen and the reader reaches only Kitchen, parameters[1]
    // becomes Kitchen. One group with nothing reached hides the whole entry, whatever the others
    // allow.
    for (const Group &group : m_groups) {
        std::vector<Named> kept;
        std::copy_if(group.items.cbegin(), group.items.cend(), std::back_inserter(kept),
                     [&reaches](const Named &item) {
                         return std::all_of(item.uids.cbegin(), item.uids.cend(), reaches);
                     });
        if (kept.empty())
            return std::nullopt;
        // All of them reached: the parameter stays exactly as written.
        if (kept.size() != group.items.size() && group.parameter >= 0
            && group.parameter < parameters.size())
            parameters[group.parameter] = joined(kept);
    }
    return parameters;
}
