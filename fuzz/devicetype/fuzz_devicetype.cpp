// A device type's descriptor files as the devices controllers read them from a component
// folder: the main file (JSON, read as a variant map) with a translation applied, the
// defaults taken from it, the type published to the clients and read back there, and the
// client's entry name rendered from the type's template for a device with those defaults.
// Input: the main file, then optionally a zero byte and the translation file.
#include "fuzzentries.h"

#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/mustachetemplate.h"
#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// As the controllers read a descriptor file: a file that does not parse reads as empty.
QVariantMap descriptorFile(const QByteArray &content)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    return error.error == QJsonParseError::NoError ? document.object().toVariantMap()
                                                   : QVariantMap();
}

} // namespace

int fuzzDeviceType(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QVariantMap main = descriptorFile(split < 0 ? input : input.left(split));
    const QVariantMap translation = split < 0 ? main : descriptorFile(input.mid(split + 1));

    Model::DeviceTypeInfo type = Model::DeviceTypeInfo::fromDescriptorFile(main);
    Model::DeviceTypeInfo::applyTranslation(type, translation);
    (void)Model::DeviceTypeInfo::isKnownType(type);
    (void)Model::DeviceTypeInfo::toVariant(type);
    const QVariantMap parameters = Model::DeviceTypeInfo::defaultParameterValues(type);
    (void)Model::DeviceTypeInfo::defaultStateValues(type);

    const QVariant published = JsonAPI::DeviceTypeInfo::toVariant(type);
    (void)JsonAPI::DeviceTypeInfo::fromVariant(JsonAPI::Entity::fromVariant(published));

    Model::DeviceDescriptor device;
    device.url = type.url;
    device.persistentData = parameters;
    Model::MustacheTemplate title(type.entryString);
    (void)title.render(Model::DeviceDescriptor::toVariant(device).toMap());
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzDeviceType)
