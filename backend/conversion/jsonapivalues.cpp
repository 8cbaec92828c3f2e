#include "conversion/jsonapivalues.h"

#include "model/jsonapilist_p.h"

#include <QStringList>

namespace JsonAPI {

QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

QUuid uidFromVariant(const QVariant &value)
{
    return QUuid::fromString(value.toString());
}

QVariantList listFromVariant(const QVariant &value)
{
    return detail::isList(value) ? value.toList() : QVariantList();
}

QStringList textsFromVariant(const QVariant &value)
{
    QStringList texts;
    const QVariantList list = listFromVariant(value);
    texts.reserve(list.size());
    for (const QVariant &element : list)
        texts.append(element.toString());
    return texts;
}

QString dateTimeToText(const QDateTime &time)
{
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

QDateTime dateTimeFromVariant(const QVariant &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

} // namespace JsonAPI
