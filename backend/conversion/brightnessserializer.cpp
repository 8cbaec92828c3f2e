#include "conversion/brightnessserializer.h"

namespace XmlAPI::Brightness {

const BrightnessSerializer serializer(
        [](const Model::Brightness &brightness) { return QVariant(brightness.toString()); },
        {{10, [](const QVariant &value, int) {
              return Model::Brightness::fromString(value.toString());
          }}});

} // namespace XmlAPI::Brightness
