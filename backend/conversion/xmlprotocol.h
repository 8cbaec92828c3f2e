// The legacy XML documents in which older servers kept their configuration and
// exchanged messages: the envelope (an element "root" naming the document's kind,
// time of writing and format version), the documents that carry records, and the
// JSON text in which the element codecs keep variant values. Stateless functions,
// callable from any thread.
//
// The readers never fail and take fallbacks for what they cannot read. The hand-over
// of a legacy configuration uses shopProblems and settingsProblems first, so that a
// document the readers could only half read is refused instead of stored.
#pragma once

#include "conversion/xmlserializer.h"
#include "model/settings.h"
#include "model/shop.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <utility>

namespace XmlAPI::XmlProtocol {

// Every document is written in this format version.
inline constexpr int currentVersion = 11;

// A new document of the kind ("shop", "settings", "ping", ...): the XML declaration and
// "root" with "type", the local time as "timestamp" and "version" "11". root receives
// the element, already in the document, for the caller's content.
QDomDocument createDocument(const QString &type, QDomElement &root);
// Sets an attribute of "root"; nothing when the document has none.
void setRootAttribute(QDomDocument &document, const QString &name, const QString &value);

// The first child element of the document named "root"; a null element when there is none.
QDomElement rootElement(const QDomDocument &document);
// A root attribute's text; empty when the attribute or "root" is missing.
QString rootAttribute(const QDomDocument &document, const QString &name);
// Root attribute "type": the kind of the document ("shop", "settings", ...).
QString documentType(const QDomDocument &document);
// Root attribute "version" as a base-10 integer; 0 when missing, empty, not an
// integer or outside the 32-bit range.
int documentVersion(const QDomDocument &document);
// Root attribute "timestamp"; invalid when missing or malformed.
QDateTime documentTimestamp(const QDomDocument &document);

// Messages without a record.
QDomDocument pingToXml();
QDomDocument backendMessageToXml(const QString &message);
QString backendMessageFromXml(const QDomDocument &document);
// A query kept as a record: database name in the root attribute "database", the query
// as the text of "root". Nothing here or in its callers runs it.
QDomDocument sqlQueryToXml(const QString &database, const QString &query);
std::pair<QString, QString> sqlQueryFromXml(const QDomDocument &document);

// A map (or hash) as a compact JSON object, members in key order; a list as a JSON
// array; anything else gives an empty text.
QString variantToJson(const QVariant &variant);
// A JSON object as a variant map, an array as a variant list; anything else, text
// that is no JSON among it, gives an invalid variant.
QVariant variantFromJson(const QString &json);

// Documents of the kinds "shop" (the whole plan), "settings" and "terminal" (the shop's
// identification only).
QDomDocument shopToXml(const Model::Shop &shop);
QDomDocument settingsToXml(const Model::Settings &settings);
QDomDocument terminalToXml(const Model::Shop &shop);

// The "shop" payload read by the reader of the document's version; the default shop
// when no reader applies (below version 8, or no "root").
Model::Shop shopFromXml(const QDomDocument &document);
// The "settings" payload read by the reader of the document's version; the default
// settings when no reader applies (below version 2, or no "root").
Model::Settings settingsFromXml(const QDomDocument &document);

// Why the document cannot be taken as a legacy shop or settings document: no "root", a
// format version without a reader, no payload element, or content that the readers
// above could only replace by a fallback (text that is no uid, number or JSON of the
// expected kind, an element its version cannot hold, a record without uid, a contactor
// relay that does not exist). Empty when it reads faithfully. Each entry names the
// line and element.
QStringList shopProblems(const QDomDocument &document);
QStringList settingsProblems(const QDomDocument &document);

// Bounds on a document that comes from outside (a legacy file, a database row): its size,
// how deep its elements nest, and how much text its character data and attribute values
// hold once entities are expanded, so that a document small on disk cannot grow without
// end in memory. The documents older servers wrote nest 7 deep.
struct DocumentLimits
{
    qint64 maxBytes = qint64(16) << 20;
    int maxDepth = 64;
    // No more text than a document of the largest size could hold without entities.
    qint64 maxTextCharacters = qint64(16) << 20;
};

// Why a document from outside was not parsed; kind None when it was.
struct DocumentError
{
    enum Kind { None, NotXml, TooLarge, TooDeep, TooMuchText };
    Kind kind = None;
    // What went wrong, in English for the log.
    QString message;

    explicit operator bool() const { return kind != None; }
};

// Parses a document from outside into `document`, which stays empty when it is refused.
// The bounds are checked on the text as it is read, before any node is built: a document
// past one is refused at the first element or character that passes it.
DocumentError parseDocument(const QByteArray &content, QDomDocument &document,
                            const DocumentLimits &limits = {});
// The same for what a device holds; no more than the size bound is ever read from it.
DocumentError readDocument(QIODevice &device, QDomDocument &document,
                           const DocumentLimits &limits = {});

namespace Detail {
// Tells a checked read on this thread about a collection element that has no reader at
// the document's version, or whose record has no key.
void noteCollectionElement(const QDomElement &element, int version, bool readable, bool keyed);
} // namespace Detail

// Every element of the tag below parent, at any depth and in document order, read at the
// document's version and filed under key(record); a later record with the same key
// replaces the earlier one.
template<typename T, typename E, typename W, typename Key>
QHash<QUuid, T> hashMapFromXml(const QDomElement &parent, int version, const QString &tag,
                               Serializer<T, E, W> serializer, Key key)
{
    QHash<QUuid, T> records;
    const bool readable = serializer.hasReader(version);
    const QDomNodeList nodes = parent.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i) {
        if (!nodes.item(i).isElement())
            continue;
        const QDomElement element = nodes.item(i).toElement();
        T record = serializer.fromXml(element, version);
        const QUuid uid = key(record);
        Detail::noteCollectionElement(element, version, readable, !uid.isNull());
        records.insert(uid, std::move(record));
    }
    return records;
}

// The same, keyed by the records' own uids.
template<typename T, typename E, typename W>
QHash<QUuid, T> hashMapFromXml(const QDomElement &parent, int version, const QString &tag,
                               Serializer<T, E, W> serializer)
{
    return hashMapFromXml(parent, version, tag, std::move(serializer),
                          [](const T &record) { return record.uid; });
}

} // namespace XmlAPI::XmlProtocol
