#include "model/result.h"

namespace Model {

Result Result::makeEmpty()
{
    return {};
}

Result Result::make(const QByteArray &key, const QVariant &value)
{
    Result result;
    result.m_key = key;
    result.m_value = value;
    return result;
}

Result Result::makeKeyValue(const QByteArray &event, const QString &uid)
{
    return make(event + "/uid", QVariant(uid));
}

Result Result::added(const QUuid &uid)
{
    return makeKeyValue("added", uid.toString(QUuid::WithBraces));
}

Result Result::changed(const QUuid &uid)
{
    return makeKeyValue("changed", uid.toString(QUuid::WithBraces));
}

Result Result::deleted(const QUuid &uid)
{
    return makeKeyValue("deleted", uid.toString(QUuid::WithBraces));
}

Result Result::addedUid(const QString &uid)
{
    return make("added/uid", QVariant(uid));
}

Result Result::changedUid(const QString &uid)
{
    return make("changed/uid", QVariant(uid));
}

Result Result::deletedUid(const QString &uid)
{
    return make("deleted/uid", QVariant(uid));
}

Result Result::makeData(const QVariant &value)
{
    return make("data", value);
}

Result Result::makeError(const QString &code, const QString &detail, const QString &uid)
{
    Result result;
    result.m_error = Error{code, detail, uid};
    return result;
}

std::optional<std::pair<QByteArray, QVariant>> Result::data() const
{
    if (m_error)
        return std::nullopt;
    return std::pair{m_key, m_value};
}

} // namespace Model
