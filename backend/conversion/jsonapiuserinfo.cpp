/*
 * Turns a user record into a JSON:API entity and back, and checks a password that arrives in one.
 * Both writers start from the same helper, which leaves the password out, so just one of them can
 * put it on the wire. Reading is lenient and reports nothing: a receiver that must refuse a
 * damaged password has to call unreadableValues on the entity, since the finished record no longer
 * shows the damage. For the whitelist and the access list, an unset optional is written as null
 * and null is read back as unset.
 */
#include "conversion/jsonapiuserinfo.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace JsonAPI::UserInfo {

namespace {

const QString passwordKey = u"password"_s;
const QString zonesWhitelistKey = u"zones_whitelist"_s;
const QString accessListKey = u"access_list"_s;

// A valid variant that holds null: the attribute is set to null rather than left out.
QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

Entity entityOf(const Model::UserInfo &user)
{
    Entity entity(u"user"_s, user.login);
    entity.setAttribute(u"login"_s, user.login);
    entity.setAttribute(u"group"_s, user.group);

    // Sets have no order of their own; sorted lists keep equal users equal on the wire.
    if (user.zonesWhitelist) {
        QList<QUuid> zones(user.zonesWhitelist->cbegin(), user.zonesWhitelist->cend());
        std::sort(zones.begin(), zones.end());
        QVariantList list;
        list.reserve(zones.size());
        for (const QUuid &zone : zones)
            list.append(uidText(zone));
        entity.setAttribute(zonesWhitelistKey, list);
    } else {
        entity.setAttribute(zonesWhitelistKey, nullValue());
    }

    if (user.accessList) {
        QStringList privileges(user.accessList->cbegin(), user.accessList->cend());
        privileges.sort();
        entity.setAttribute(accessListKey, privileges);
    } else {
        entity.setAttribute(accessListKey, nullValue());
    }
    return entity;
}

} // namespace

QVariant toVariant(const Model::UserInfo &user)
{
    return entityOf(user).toVariant();
}

QVariant toVariantWithPassword(const Model::UserInfo &user)
{
    Entity entity = entityOf(user);
    if (user.password) {
        const QByteArray encoded = user.password->toUtf8().toBase64();
        // Null keeps the key in place for a set but empty password, so fromVariant still gives an
        // empty password and not none.
        entity.setAttribute(passwordKey, encoded.isEmpty()
                                                 ? nullValue()
                                                 : QVariant(QString::fromLatin1(encoded)));
    }
    return entity.toVariant();
}

QStringList unreadableValues(const Entity &entity)
{
    const auto password = entity.attributes.constFind(passwordKey);
    if (password == entity.attributes.cend() || password->isNull())
        return {};
    const QString text = password->toString();
    // Latin-1 keeps every character of the Base64 alphabet; any other becomes one outside it.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {passwordKey};
    // Stateless makes a sequence cut off at the end an error instead of input awaiting more. For
    // example, "/w==" is sound Base64, but its single byte 0xff is not UTF-8, so the key is
    // reported.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() gives a lazy result and the conversion to QString does the work, so hasError() has
    // an answer only after this line.
    const QString typed = utf8.decode(*decoded);
    Q_UNUSED(typed);
    return utf8.hasError() ? QStringList{passwordKey} : QStringList{};
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    // Null stands for no limit; a change without a password keeps the stored one.
    return {Rule::text(u"login"_s), Rule::text(passwordKey).orNull().kept(),
            Rule::text(u"group"_s),
            Rule::list(zonesWhitelistKey, Rule::uid({}, u"zones"_s)).orNull(),
            Rule::list(accessListKey, Rule::text({})).orNull()};
}

Model::UserInfo fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    Model::UserInfo user;
    // Read from the attribute, not from the entity's id, although the writer puts the login in
    // both.
    user.login = attributes.value(u"login"_s).toString();
    if (const auto password = attributes.constFind(passwordKey); password != attributes.cend())
        user.password = QString::fromUtf8(QByteArray::fromBase64(password->toString().toLatin1()));
    user.group = attributes.value(u"group"_s).toString();

    const QVariant zones = attributes.value(zonesWhitelistKey);
    // A missing key and a null both leave the whitelist unset; [] and a value that is no list give
    // a set, empty one.
    if (zones.isValid() && !zones.isNull()) {
        QSet<QUuid> whitelist;
        for (const QVariant &zone : listFromVariant(zones))
            whitelist.insert(uidFromVariant(zone));
        user.zonesWhitelist = whitelist;
    }

    const QVariant privileges = attributes.value(accessListKey);
    if (privileges.isValid() && !privileges.isNull()) {
        const QStringList texts = textsFromVariant(privileges);
        user.accessList = QSet<QString>(texts.cbegin(), texts.cend());
    }
    return user;
}

} // namespace JsonAPI::UserInfo
