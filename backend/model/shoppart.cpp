/*
 * Builds plan parts; a default one fixes its translated name at construction, with a null uid.
 */
#include "model/shoppart.h"

#include <QCoreApplication>

namespace Model {

ShopPart::ShopPart()
    : name(QCoreApplication::translate("QObject", "Объект"))
{ }

ShopPart::ShopPart(const QUuid &uid, const QString &name)
    : uid(uid)
    , name(name)
{ }

} // namespace Model
