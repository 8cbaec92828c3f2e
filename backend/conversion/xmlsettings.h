// The "settings" element of legacy documents: the lamp power table and the MRF host
// addressing of older servers. Stateless; any thread.
#pragma once

#include "conversion/xmlserializer.h"
#include "model/settings.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>

namespace XmlAPI::Settings {

using Writer = std::function<QDomElement(const Model::Settings &, QDomDocument &)>;
using Kind = Serializer<Model::Settings, QDomElement, Writer>;

inline const QString tagName = QStringLiteral("settings");

// Writes the power table and the first MRF row only; the element is not attached.
QDomElement toXElement(const Model::Settings &settings, QDomDocument &document);
// Power table only: these documents had no radio host.
Model::Settings fromXElement_v2(const QDomElement &element, int version);
// Power table and exactly one MRF row.
Model::Settings fromXElement_v3(const QDomElement &element, int version);

// Readers for versions 2 and 3 with the writer above.
const Kind &serializer();

} // namespace XmlAPI::Settings
