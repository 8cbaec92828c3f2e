// Envelope of the legacy XML documents in which older servers kept their
// configuration: the "root" element with the document's kind and format version.
// Stateless functions, callable from any thread.
//
// Only the readers that the one-time hand-over of a legacy configuration needs at
// start live here, below the storage library that runs it; the codecs of the
// records inside the documents add to this namespace.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace XmlAPI::XmlProtocol {

// The first child element of the document named "root"; a null element when there is none.
QDomElement rootElement(const QDomDocument &document);
// A root attribute's text; empty when the attribute or "root" is missing.
QString rootAttribute(const QDomDocument &document, const QString &name);
// Root attribute "type": the kind of the document ("shop", "settings", ...).
QString documentType(const QDomDocument &document);
// Root attribute "version" as a base-10 integer; 0 when missing, empty, not an
// integer or outside the 32-bit range.
int documentVersion(const QDomDocument &document);

} // namespace XmlAPI::XmlProtocol
