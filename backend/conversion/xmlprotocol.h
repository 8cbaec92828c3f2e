// Envelope of the legacy XML documents in which older servers kept their
// configuration: the "root" element with the document's kind and format version.
// Stateless functions, callable from any thread.
//
// Only the readers that the one-time hand-over of a legacy configuration needs at
// start live here, below the storage library that runs it; the codecs of the
// records inside the documents add to this namespace.
#pragma once

#include "model/settings.h"
#include "model/shop.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QVariant>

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

// A JSON object as a variant map, an array as a variant list; anything else, text
// that is no JSON among it, gives an invalid variant.
QVariant variantFromJson(const QString &json);

// The "shop" payload read by the reader of the document's version; the default shop
// when no reader applies (below version 8, or no "root").
Model::Shop shopFromXml(const QDomDocument &document);
// The "settings" payload read by the reader of the document's version; the default
// settings when no reader applies (below version 2, or no "root").
Model::Settings settingsFromXml(const QDomDocument &document);

} // namespace XmlAPI::XmlProtocol
