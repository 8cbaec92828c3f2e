/*
 * Converts single values between Qt types and their wire texts, and writes compact JSON straight
 * into a byte buffer. The list readers rest on one check that gives no elements for a value that
 * is no list, so callers can loop without testing first. Plain texts are encoded by hand, and the
 * rest are handed to appendJsonValue.
 */
#include "conversion/jsonapivalues.h"

#include "model/jsonapilist_p.h"

#include <QJsonArray>
#include <QJsonDocument>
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

void appendJsonValue(QByteArray &json, const QVariant &value)
{
    // QJsonDocument takes an array or an object at its top, so the value is wrapped in a
    // one-element array and the brackets are cut off again: 5 becomes [5], and the one byte
    // between them is appended.
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)})
                                     .toJson(QJsonDocument::Compact);
    json.append(array.constData() + 1, array.size() - 2);
}

void appendJsonText(QByteArray &json, QStringView text)
{
    // Control characters and surrogates take the escapes and pairing rules of the document
    // layer's own writer; every other character is its UTF-8 bytes, quote and backslash
    // escaped.
    for (const QChar c : text) {
        // This check runs before anything is appended, so the whole text can still go through the
        // other writer without leaving half a text behind.
        if (c.unicode() < 0x20 || c.isSurrogate()) {
            appendJsonValue(json, text.toString());
            return;
        }
    }
    json.append('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            json.append('\\');
            json.append(char(u));
        } else if (u < 0x80) {
            json.append(char(u));
        } else if (u < 0x800) {
            // Two bytes: U+00E9 gives 0xc3 0xa9.
            json.append(char(0xc0 | (u >> 6)));
            json.append(char(0x80 | (u & 0x3f)));
        } else {
            // Three bytes: U+20AC gives 0xe2 0x82 0xac. No four-byte form is needed, as texts with
            // surrogates have left above.
            json.append(char(0xe0 | (u >> 12)));
            json.append(char(0x80 | ((u >> 6) & 0x3f)));
            json.append(char(0x80 | (u & 0x3f)));
        }
    }
    json.append('"');
}

} // namespace JsonAPI
