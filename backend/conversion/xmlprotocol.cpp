#include "conversion/xmlprotocol.h"

#include "conversion/xmlsettings.h"
#include "conversion/xmlshop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

QVariant variantFromJson(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (document.isObject())
        return document.object().toVariantMap();
    if (document.isArray())
        return document.array().toVariantList();
    return {};
}

Model::Shop shopFromXml(const QDomDocument &document)
{
    return XmlAPI::Shop::serializer().fromXml(
            rootElement(document).firstChildElement(XmlAPI::Shop::tagName),
            documentVersion(document));
}

Model::Settings settingsFromXml(const QDomDocument &document)
{
    return XmlAPI::Settings::serializer().fromXml(
            rootElement(document).firstChildElement(XmlAPI::Settings::tagName),
            documentVersion(document));
}

} // namespace XmlAPI::XmlProtocol
