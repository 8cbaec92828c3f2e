// Value forms shared by the JSON:API entity codecs: uid texts, lists read leniently and
// the ISO date-time text. Pure functions, usable on any thread.
#pragma once

#include "model/jsonapientity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace JsonAPI {

// The uid in braces, lower-case: "{00000000-0000-0000-0000-000000000000}" for null.
QString uidText(const QUuid &uid);
// The value's text parsed with or without braces; anything else gives the null uid.
QUuid uidFromVariant(const QVariant &value);

// The value's elements when it is a list; a text, a map or a missing value gives none
// (Qt would split a text into a one-element list).
QVariantList listFromVariant(const QVariant &value);
// Each element's text.
QStringList textsFromVariant(const QVariant &value);

// ISO 8601 to whole seconds: "Z" for UTC, the signed offset for an offset or a time
// zone, nothing for local time; the empty text for an invalid date-time.
QString dateTimeToText(const QDateTime &time);
// The same forms (fractional seconds accepted); anything else gives an invalid date-time.
QDateTime dateTimeFromVariant(const QVariant &value);

// For replies written straight from their records: a value, and a text (quotes included),
// appended as the document layer's compact JSON writes them.
void appendJsonValue(QByteArray &json, const QVariant &value);
void appendJsonText(QByteArray &json, QStringView text);

// An attribute that one plain field of a record carries unchanged, for the records with
// many such fields; read with the standard conversion, a missing key giving 0 or empty.
template<typename Record, typename Field>
struct FieldAttribute
{
    QString key;
    Field Record::*field;
};

template<typename Record, typename Field>
using FieldAttributes = std::vector<FieldAttribute<Record, Field>>;

template<typename Record, typename Field>
void setFieldAttributes(Entity &entity, const Record &record,
                        const FieldAttributes<Record, Field> &fields)
{
    for (const FieldAttribute<Record, Field> &attribute : fields)
        entity.setAttribute(attribute.key, record.*attribute.field);
}

template<typename Record, typename Field>
void readFieldAttributes(const Entity &entity, Record &record,
                         const FieldAttributes<Record, Field> &fields)
{
    for (const FieldAttribute<Record, Field> &attribute : fields)
        record.*attribute.field = entity.attribute<Field>(attribute.key);
}

} // namespace JsonAPI
