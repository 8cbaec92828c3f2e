// One part (sheet) of the building plan, which holds zones, buttons, indicators and
// image items. Plain value, usable on any thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

namespace Model {

struct ShopPart
{
    // Named with the translated default name ("QObject" context) of the current locale.
    ShopPart();
    ShopPart(const QUuid &uid, const QString &name);

    bool operator==(const ShopPart &other) const = default;

    QUuid uid;
    QString name;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::ShopPart)
