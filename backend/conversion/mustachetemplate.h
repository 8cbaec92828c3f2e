// Renders the mustache templates of device entry names and connection titles against a
// variant map. Reentrant; any thread may call it.
#pragma once

#include <QString>
#include <QVariantMap>

namespace Model {

// The result is plain text: values are inserted as they are, without HTML escaping.
// Variables and sections are supported; partials are not.
// A template that does not parse gives an empty text, a warning in the log and, when
// error is given, the parser's message there.
QString renderMustache(const QString &templateText, const QVariantMap &context,
                       QString *error = nullptr);

} // namespace Model
