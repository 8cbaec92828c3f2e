#include "conversion/xmlprotocol.h"

using namespace Qt::StringLiterals;

namespace XmlAPI::XmlProtocol {

QDomElement rootElement(const QDomDocument &document)
{
    return document.firstChildElement(u"root"_s);
}

QString rootAttribute(const QDomDocument &document, const QString &name)
{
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
    return ok ? version : 0;
}

} // namespace XmlAPI::XmlProtocol
