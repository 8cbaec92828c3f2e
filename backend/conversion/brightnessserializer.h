// Legacy document form of a lamp brightness: the byte as decimal text in a variant.
#pragma once

#include "conversion/xmlserializer.h"
#include "model/brightness.h"

#include <QVariant>

namespace XmlAPI::Brightness {

using BrightnessSerializer = Serializer<Model::Brightness, QVariant>;

// One writer and one reader, filed under document version 10.
extern const BrightnessSerializer serializer;

} // namespace XmlAPI::Brightness
