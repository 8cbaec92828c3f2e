/*
 * Writes and reads XML documents that share one envelope, a "root" element with kind, timestamp
 * and version. The writers start from createDocument and append their content to the root element
 * it hands back. The readers find "root" again through rootElement and pass the payload child,
 * with the document's version, to the serializer of its kind, which picks the reader. The problem
 * functions run those same readers under a collector and keep only what was noted. Text from
 * outside goes through parseDocument, which measures the token stream before it builds a tree.
 */
#include "conversion/xmlprotocol.h"

#include "conversion/xmlreading_p.h"
#include "conversion/xmlsettings.h"
#include "conversion/xmlshop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace XmlAPI::XmlProtocol {

namespace {

const QString rootTag = u"root"_s;
// The text carries no zone or offset, so documentTimestamp takes it as local time on the machine
// that reads it.
const QString timestampFormat = u"yyyy-MM-ddTHH:mm:ss"_s;

// The envelope's own faults; an empty list when the payload element can be read.
QStringList envelopeProblems(const QDomDocument &document, const QString &payload, bool hasReader)
{
    // The checks run from the outside in, and each returns at once: without "root" there is no
    // version to judge, and without a version no reader to look for.
    const QDomElement root = rootElement(document);
    if (root.isNull())
        return {u"the document has no \"root\" element"_s};
    const QString version = root.attribute(u"version"_s);
    bool ok = false;
    // Only `ok` matters here. documentVersion turns unreadable text into 0, so this test is what
    // tells "3.1" from a real but unsupported number.
    version.toInt(&ok, 10);
    if (!ok)
        return {u"the document's format version \"%1\" is no number"_s.arg(version)};
    // A version above the newest reader passes, because the newest reader applies to it as well.
    if (!hasReader)
        return {u"format version %1 has no reader of \"%2\""_s.arg(version, payload)};
    if (root.firstChildElement(payload).isNull())
        return {u"the document holds no \"%1\" element"_s.arg(payload)};
    return {};
}

// Reads the payload as the plain readers do but drops the record. Envelope faults return first,
// since a reader given a null element would find nothing present and so nothing to report.
template<typename T, typename Kind>
QStringList documentProblems(const QDomDocument &document, const QString &payload, const Kind &kind)
{
    const int version = documentVersion(document);
    QStringList problems = envelopeProblems(document, payload, kind.hasReader(version));
    if (!problems.isEmpty())
        return problems;
    // Must exist before fromXml runs: noteProblem drops a problem when the thread has no
    // collector.
    XmlAPI::Detail::ProblemCollector collector;
    kind.fromXml(rootElement(document).firstChildElement(payload), version);
    return collector.problems;
}

} // namespace

// DOM objects are handles to shared nodes, so what the caller appends to `root` after the return
// shows up in the returned document.
QDomDocument createDocument(const QString &type, QDomElement &root)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
            u"xml"_s, u"version=\"1.0\" encoding=\"utf-8\""_s));
    root = document.createElement(rootTag);
    root.setAttribute(u"type"_s, type);
    root.setAttribute(u"timestamp"_s, QDateTime::currentDateTime().toString(timestampFormat));
    root.setAttribute(u"version"_s, QString::number(currentVersion));
    document.appendChild(root);
    return document;
}

void setRootAttribute(QDomDocument &document, const QString &name, const QString &value)
{
    QDomElement root = rootElement(document);
    if (!root.isNull())
        root.setAttribute(name, value);
}

QDomElement rootElement(const QDomDocument &document)
{
    // Passes over the XML declaration, and an outermost element with another name gives a null
    // element.
    return document.firstChildElement(rootTag);
}

QString rootAttribute(const QDomDocument &document, const QString &name)
{
    // A null element answers with empty text, so callers cannot tell a missing "root" from a
    // missing attribute here.
    return rootElement(document).attribute(name);
}

QString documentType(const QDomDocument &document)
{
    return rootAttribute(document, u"type"_s);
}

int documentVersion(const QDomDocument &document)
{
    bool ok = false;
    const int version = rootAttribute(document, u"version"_s).toInt(&ok, 10);
    // 0 lies below the first version of the settings readers and the shop readers, so unreadable
    // version text leads to a default record.
    return ok ? version : 0;
}

QDateTime documentTimestamp(const QDomDocument &document)
{
    return QDateTime::fromString(rootAttribute(document, u"timestamp"_s), Qt::ISODate);
}

QDomDocument pingToXml()
{
    QDomElement root;
    return createDocument(u"ping"_s, root);
}

QDomDocument backendMessageToXml(const QString &message)
{
    QDomElement root;
    QDomDocument document = createDocument(u"backend_message"_s, root);
    // As a text node the message may hold "<" or "&"; they are escaped when the document is
    // written out and come back unchanged.
    root.appendChild(document.createTextNode(message));
    return document;
}

QString backendMessageFromXml(const QDomDocument &document)
{
    return rootElement(document).text();
}

QDomDocument sqlQueryToXml(const QString &database, const QString &query)
{
    QDomElement root;
    QDomDocument document = createDocument(u"sql_query"_s, root);
    root.setAttribute(u"database"_s, database);
    root.appendChild(document.createTextNode(query));
    return document;
}

std::pair<QString, QString> sqlQueryFromXml(const QDomDocument &document)
{
    return {rootAttribute(document, u"database"_s), rootElement(document).text()};
}

QString variantToJson(const QVariant &variant)
{
    QJsonDocument json;
    // Goes by the exact type held, not by what could be converted: a string that contains JSON
    // gives empty text. An empty map gives "{}". Types widen on the way back, as variantFromJson
    // returns a hash as a map and a string list as a variant list.
    switch (variant.typeId()) {
    case QMetaType::QVariantMap:
        json = QJsonDocument(QJsonObject::fromVariantMap(variant.toMap()));
        break;
    case QMetaType::QVariantHash:
        json = QJsonDocument(QJsonObject::fromVariantHash(variant.toHash()));
        break;
    case QMetaType::QVariantList:
        json = QJsonDocument(QJsonArray::fromVariantList(variant.toList()));
        break;
    case QMetaType::QStringList:
        json = QJsonDocument(QJsonArray::fromStringList(variant.toStringList()));
        break;
    default:
        return {};
    }
    return QString::fromUtf8(json.toJson(QJsonDocument::Compact));
}

QVariant variantFromJson(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (document.isObject())
        return document.object().toVariantMap();
    if (document.isArray())
        return document.array().toVariantList();
    return {};
}

QDomDocument shopToXml(const Model::Shop &shop)
{
    QDomElement root;
    QDomDocument document = createDocument(u"shop"_s, root);
    // The serializer needs the document because it creates the element; appending to `root` is
    // what puts it into the tree.
    root.appendChild(XmlAPI::Shop::serializer().toXml(shop, document));
    return document;
}

QDomDocument settingsToXml(const Model::Settings &settings)
{
    QDomElement root;
    QDomDocument document = createDocument(u"settings"_s, root);
    root.appendChild(XmlAPI::Settings::serializer().toXml(settings, document));
    return document;
}

QDomDocument terminalToXml(const Model::Shop &shop)
{
    QDomElement root;
    QDomDocument document = createDocument(u"terminal"_s, root);
    root.appendChild(XmlAPI::Shop::terminalSerializer().toXml(shop, document));
    return document;
}

Model::Shop shopFromXml(const QDomDocument &document)
{
    return XmlAPI::Shop::serializer().fromXml(
            rootElement(document).firstChildElement(XmlAPI::Shop::tagName),
            documentVersion(document));
}

Model::Settings settingsFromXml(const QDomDocument &document)
{
    // A missing "root" gives version 0 and so default settings. If only the payload is missing,
    // the version's reader still runs, on a null element, and every attribute takes its fallback.
    return XmlAPI::Settings::serializer().fromXml(
            rootElement(document).firstChildElement(XmlAPI::Settings::tagName),
            documentVersion(document));
}

QStringList shopProblems(const QDomDocument &document)
{
    return documentProblems<Model::Shop>(document, XmlAPI::Shop::tagName,
                                         XmlAPI::Shop::serializer());
}

QStringList settingsProblems(const QDomDocument &document)
{
    return documentProblems<Model::Settings>(document, XmlAPI::Settings::tagName,
                                             XmlAPI::Settings::serializer());
}

// Refusals for size, depth or text return before `document` is touched, so the caller should pass
// an empty one. A refusal by the XML parser resets it.
DocumentError parseDocument(const QByteArray &content, QDomDocument &document,
                            const DocumentLimits &limits)
{
    if (content.size() > limits.maxBytes) {
        return {DocumentError::TooLarge,
                u"it holds %1 bytes, more than %2"_s.arg(content.size()).arg(limits.maxBytes)};
    }
    // The element tree's builder takes time that grows with the square of the depth, and
    // entities expand without a bound of their own: both are checked on the token stream
    // first, which stops at the first token past a bound.
    QXmlStreamReader reader(content);
    int depth = 0;
    qint64 text = 0;
    // Malformed content ends this loop too, as atEnd() is true after an error; setContent below
    // then reports it.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // "root" counts as depth 1, so with a bound of 64 the 64th nested element passes and
            // the 65th is refused.
            if (++depth > limits.maxDepth) {
                return {DocumentError::TooDeep,
                        u"its elements nest deeper than %1, at line %2"_s.arg(limits.maxDepth)
                                .arg(reader.lineNumber())};
            }
            // Attributes have no token of their own, so their expanded values are counted with the
            // start tag.
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                text += attribute.value().size();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        // Line breaks and indentation between elements count as well; tag names and comments do
        // not. Sizes are in UTF-16 units.
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += reader.text().size();
            break;
        default:
            break;
        }
        // Placed after the switch so that attribute values and character data run against the same
        // total.
        if (text > limits.maxTextCharacters) {
            return {DocumentError::TooMuchText,
                    u"its text with the entities expanded exceeds %1 characters, at line %2"_s
                            .arg(limits.maxTextCharacters)
                            .arg(reader.lineNumber())};
        }
    }
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(content, &error, &line, &column)) {
        // What the parser built before it stopped is no document either.
        document = QDomDocument();
        return {DocumentError::NotXml,
                u"%1 at line %2, column %3"_s.arg(error).arg(line).arg(column)};
    }
    return {};
}

DocumentError readDocument(QIODevice &device, QDomDocument &document,
                           const DocumentLimits &limits)
{
    // Only a random-access device knows its full size beforehand. A sequential one is judged by
    // what the read below returns.
    if (!device.isSequential() && device.size() > limits.maxBytes) {
        return {DocumentError::TooLarge,
                u"it holds %1 bytes, more than %2"_s.arg(device.size()).arg(limits.maxBytes)};
    }
    // The extra byte makes an oversized device visible: with a bound of 100, 101 bytes arrive and
    // parseDocument refuses them, while exactly 100 pass. Without it the content would be cut at
    // the bound and parsed as if whole.
    return parseDocument(device.read(limits.maxBytes + 1), document, limits);
}

namespace Detail {

// An element without a reader yields a default record, so that cause is tested first and the key
// is not blamed for it. Noting changes nothing in the result: hashMapFromXml still files the
// record, and records without uid share the null key, where the last one stays.
void noteCollectionElement(const QDomElement &element, int version, bool readable, bool keyed)
{
    if (!readable)
        XmlAPI::Detail::noteProblem(
                element, u"a document of format version %1 cannot hold it"_s.arg(version));
    else if (!keyed)
        XmlAPI::Detail::noteProblem(element, u"it has no uid"_s);
}

} // namespace Detail

} // namespace XmlAPI::XmlProtocol
