#include "programversion.h"

#include <QString>
#include <QVersionNumber>

namespace Model {

const QVersionNumber &programVersion()
{
    static const QVersionNumber version = QVersionNumber::fromString(QStringLiteral("5.8.0"));
    return version;
}

} // namespace Model
